#!/usr/bin/env bash
# Builds, starts the stand-in service on 127.0.0.1 and opens the browser on its sample pages,
# with a data directory of its own (the user's settings stay untouched). Ends the stand-in
# when the browser ends. Arguments: [port] (default 8090).
set -euo pipefail
cd "$(dirname "$0")/.."
port="${1:-8090}"
scripts/install-deps.sh
scripts/build.sh
data=$(mktemp -d)
trap 'kill ${stand_in:-} 2>/dev/null; rm -rf "$data"' EXIT
source scripts/stand_in_env.sh
start_stand_in "$data/stand-in.log" "$port"
write_browser_config "$data"
export XDG_CONFIG_HOME="$data"
[ "$(id -u)" -eq 0 ] && export QTWEBENGINE_DISABLE_SANDBOX=1
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: running the browser on a virtual X server (xvfb-run)." >&2
  xvfb-run -a build/bin/PelloraExplorer
else
  build/bin/PelloraExplorer
fi
