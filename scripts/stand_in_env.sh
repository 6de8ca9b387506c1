# Sourced by the scripts that run the browser against the stand-in service on 127.0.0.1. They
# run from the repository root; $build names the build folder (default build).

# Starts the stand-in on port $2 (0 or none: a free one), appending its output to the file $1;
# sets stand_in (its process) and port (the port it listens on), or ends the script.
start_stand_in() {
  local log=$1
  "${build:-build}/bin/PelloraStandIn" --port "${2:-0}" >>"$log" &
  stand_in=$!
  for _ in $(seq 100); do
    port=$(sed -n 's/^PelloraStandIn listening on 127.0.0.1:\([0-9]*\)$/\1/p' "$log")
    [ -n "$port" ] && return 0
    kill -0 "$stand_in" 2>/dev/null || break
    sleep 0.1
  done
  echo "the stand-in did not start; its output is in $log" >&2
  exit 1
}

# Writes the browser's config.cfg into the configuration folder $1 (the browser's
# XDG_CONFIG_HOME): every service address and the image base on the stand-in, the home page $2
# (default the stand-in's start page), and no updater start.
write_browser_config() {
  local folder=$1/PelloraExplorer home=${2:-http://127.0.0.1:$port/}
  mkdir -p "$folder"
  printf '[Service]\r\nsession=127.0.0.1:%s\r\napi=127.0.0.1:%s/v1\r\napi_fallback=127.0.0.1:%s/v2\r\nhome=%s\r\nimage_base=http://127.0.0.1:%s\r\n[Update]\r\nautocheck=0\r\n' \
    "$port" "$port" "$port" "$home" "$port" >"$folder/config.cfg"
}

# Starts Xvfb with a screen of $1 (WIDTHxHEIGHT) on a free display, its output in the file $2;
# sets xvfb (its process) and exports DISPLAY, or ends the script.
start_xvfb() {
  local numbers
  numbers=$(mktemp)
  # Xvfb writes the display it picked to descriptor 3.
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$numbers" >"$2" 2>&1 &
  xvfb=$!
  local display=
  for _ in $(seq 100); do
    display=$(head -n 1 "$numbers")
    [ -n "$display" ] && break
    sleep 0.1
  done
  rm -f "$numbers"
  [ -n "$display" ] || { echo "Xvfb did not start; its output is in $2" >&2; exit 1; }
  export DISPLAY=:$display
}

# Runs the script $2 with bash and the arguments after it in private mount and process
# namespaces, where a hosts file written into the folder $1 points the item hosts, the search
# host and the sample shops' hosts at 127.0.0.1;
# everything the script starts ends with it.
run_with_item_hosts() {
  local work=$1
  shift
  printf '127.0.0.1 localhost item.taobao.com detail.tmall.com detail.tmall.hk s.taobao.com shop530000.taobao.com sample.tmall.com\n::1 localhost\n' \
    > "$work/hosts"
  local as_root=()
  [ "$(id -u)" -eq 0 ] || as_root=(-r)
  unshare "${as_root[@]}" -mpf --mount-proc \
    bash -c 'mount --bind "$0" /etc/hosts && exec bash "$@"' "$work/hosts" "$@"
}

# A demo of the browser against the stand-in: reads "--shots [folder]" from the arguments (the
# pictures' folder, default build/screenshots; without it the demo opens the browser), builds the
# browser and the stand-in, and runs the demo's part read from standard input in the namespaces of
# run_with_item_hosts, with its folder of work and the pictures' folder as arguments.
run_demo() {
  local shots=""
  if [ "${1:-}" = "--shots" ]; then
    shots=$(realpath -m "${2:-build/screenshots}")
    mkdir -p "$shots"
  fi
  cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build build --target PelloraExplorer PelloraStandIn
  demo_work=$(mktemp -d)
  trap 'rm -rf "$demo_work"' EXIT
  cat > "$demo_work/inside.sh"
  run_with_item_hosts "$demo_work" "$demo_work/inside.sh" "$demo_work" "$shots"
}

# Inside a demo: the browser's data directory in the folder of work $1, the stand-in started
# (sets port and control, the address of its test controls).
start_demo() {
  export QTWEBENGINE_DISABLE_SANDBOX=1 XDG_CONFIG_HOME="$1/config"
  start_stand_in "$1/stand_in.log"
  control=http://127.0.0.1:$port/_control
}

# Opens the browser on the page $1 in place of the script, on a virtual X server when there is
# no display.
open_demo_browser() {
  write_browser_config "$XDG_CONFIG_HOME" "$1"
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    exec xvfb-run -a build/bin/PelloraExplorer
  fi
  exec build/bin/PelloraExplorer
}
