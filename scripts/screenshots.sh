#!/usr/bin/env bash
# Pictures of the four skinned windows with sample content, taken under a virtual X server:
#   scripts/screenshots.sh [output folder]   (default: build/screenshots)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
out=${1:-$build/screenshots}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target SkinDemo
mkdir -p "$out"
unset QT_QPA_PLATFORM
xvfb-run -a -s "-screen 0 1600x1000x24" "$build/bin/SkinDemo" --shots "$out"
