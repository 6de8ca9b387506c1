#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with no network but loopback.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
scripts/isolated.sh ctest --test-dir build --output-on-failure -j2 "$@"
