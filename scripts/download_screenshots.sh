#!/usr/bin/env bash
# A picture of the real download window with a finished, a running and a failed row, fetched
# from a server on 127.0.0.1, under a virtual X server:
#   scripts/download_screenshots.sh [output folder]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=build
out=${1:-$build/screenshots}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target DownloadWndShots
mkdir -p "$out"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/DownloadWndShots" "$out"
