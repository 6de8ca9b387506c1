#!/usr/bin/env bash
# Installs what is missing, builds, and starts the browser.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh
# The engine's sandbox cannot run as root.
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running the browser on a virtual X server (xvfb-run)." >&2
  exec xvfb-run -a build/bin/PelloraExplorer "$@"
fi
exec build/bin/PelloraExplorer "$@"
