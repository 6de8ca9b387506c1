#!/usr/bin/env bash
# Pictures of the real browser under a virtual X server, driven with the mouse and keyboard
# against the stand-in service on 127.0.0.1:
#   scripts/browser_screenshots.sh [output folder] [scene...]   (default: docs/screenshots, every scene)
# Scenes are the functions named scene_<name> below; each starts a fresh browser and leaves one
# <name>.png. Needs xdotool and imagemagick (installed here when missing, as root).
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "$0")/../docs/screenshots}")
shift $(($# > 0 ? 1 : 0))
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
source scripts/stand_in_env.sh

# The frame is 1280x760 inside its shadow band; the screen leaves a margin around it.
readonly frame_width=1280 frame_height=760 screen_width=1360 screen_height=840

need_tools() {
  local missing=()
  command -v xdotool >/dev/null || missing+=(xdotool)
  command -v import >/dev/null || missing+=(imagemagick)
  [ ${#missing[@]} -eq 0 ] && return
  if [ "$(id -u)" -ne 0 ]; then
    echo "The screenshots need these Debian packages: ${missing[*]} (apt-get install ${missing[*]})" >&2
    exit 1
  fi
  echo "Installing for the screenshots: ${missing[*]}" >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >/dev/null
}

# Ends the run with the message, keeping a picture of the screen at that moment.
fail() {
  import -window root "$out/$scene.failed.png" || true
  echo "scene $scene: $1; the screen at that moment is $out/$scene.failed.png" >&2
  exit 1
}

# Waits until the stand-in has served the path $2 times (request lines hold it without query).
wait_for_request() {
  local path=$1 times=${2:-1}
  for _ in $(seq 300); do
    [ "$(grep -c -F " $path " "$work/stand_in.out" || true)" -ge "$times" ] && return 0
    sleep 0.1
  done
  fail "the browser asked for $path fewer than $times times"
}

# Top left corner of the skin's frame on the screen, as "x y".
frame_origin() {
  local wid
  wid=$(timeout 30 xdotool search --sync --onlyvisible --name 'Pellora浏览器' | head -n 1 || true)
  [ -n "$wid" ] || fail "no browser window within 30 s"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  # The window includes the shadow band; the skin's own area sits in its middle.
  echo "$((X + (WIDTH - frame_width) / 2)) $((Y + (HEIGHT - frame_height) / 2))"
}

# Tabs are 179 pixels apart (180 wide, overlapping by one) from x=8 while they fit at full width;
# the new-tab button follows the last one. Both sit 24 pixels below the top.
click_tab() {
  read -r fx fy < <(frame_origin) || exit 1
  xdotool mousemove $((fx + 8 + $1 * 179 + 90)) $((fy + 24)) click 1
}

click_new_tab_button() {
  read -r fx fy < <(frame_origin) || exit 1
  xdotool mousemove $((fx + $1 * 179 + 27)) $((fy + 24)) click 1
}

# Opens a tab with the new-tab button, which focuses the address box holding "about:blank", and
# types the address over that.
open_tab() {
  local tabs_before=$1 address=$2
  click_new_tab_button "$tabs_before"
  sleep 0.5
  xdotool key ctrl+a
  xdotool type --delay 20 "$address"
  xdotool key Return
}

shoot() {
  # Let the last page paint and the loading icon stop.
  sleep 2
  read -r fx fy < <(frame_origin) || exit 1
  import -window root -crop "${frame_width}x${frame_height}+${fx}+${fy}" +repage "$out/$1.png"
  echo "wrote $out/$1.png"
}

# Three tabs: the home page, two item pages; the second is current.
scene_tabs() {
  wait_for_request "/" 1
  open_tab 1 "127.0.0.1:$port/item.htm?id=520000000001"
  wait_for_request "/item.htm" 1
  open_tab 2 "127.0.0.1:$port/item.htm?id=520000000003"
  wait_for_request "/item.htm" 2
  sleep 1
  click_tab 1
  shoot tabs
}

# The sample items, the find bar open with a text and its count.
scene_find() {
  wait_for_request "/" 1
  open_tab 1 "127.0.0.1:$port/"
  wait_for_request "/" 2
  sleep 1
  click_tab 1
  xdotool key ctrl+f
  sleep 0.5
  xdotool type --delay 50 "00"
  sleep 1
  shoot find_bar
}

# The home page zoomed twice with Ctrl+=: the page larger, the sign in the navigation bar.
scene_zoom() {
  wait_for_request "/" 1
  sleep 1
  read -r fx fy < <(frame_origin) || exit 1
  xdotool mousemove $((fx + frame_width / 2)) $((fy + frame_height / 2)) click 1
  xdotool key ctrl+equal ctrl+equal
  shoot zoom_sign
}

# A page's alert over the home page, in Chinese: typed as a javascript: address, so that the
# page of the stand-in shows it; answered with Enter.
scene_alert() {
  wait_for_request "/" 1
  read -r fx fy < <(frame_origin) || exit 1
  # The address box, right of the four navigation buttons.
  xdotool mousemove $((fx + 300)) $((fy + 59)) click 1
  sleep 0.3
  xdotool key ctrl+a
  # "授权已失效，请重新授权后再试" ("the authorisation has expired, authorise again").
  xdotool type --delay 10 "javascript:alert('\\u6388\\u6743\\u5df2\\u5931\\u6548\\uff0c\\u8bf7\\u91cd\\u65b0\\u6388\\u6743\\u540e\\u518d\\u8bd5')"
  xdotool key Return
  local box
  box=$(timeout 20 xdotool search --sync --onlyvisible --name "127.0.0.1:$port 显示" | head -n 1 || true)
  [ -n "$box" ] || fail "no alert within 20 s"
  # A bare X server draws no title bars: the title is said here.
  echo "the alert's title: $(xdotool getwindowname "$box")"
  shoot alert
  xdotool key Return
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "127.0.0.1:$port 显示" >/dev/null || return 0
    sleep 0.1
  done
  fail "the alert stayed after Enter"
}

start_browser() {
  XDG_CONFIG_HOME=$work/config XDG_RUNTIME_DIR=$work/run "$build/bin/PelloraExplorer" >"$work/browser.out" 2>&1 &
  browser=$!
}

# The browser ends on SIGTERM as on its close button; anything but exit code 0 is a fault.
stop_browser() {
  kill -TERM "$browser" 2>/dev/null || true
  for _ in $(seq 200); do
    kill -0 "$browser" 2>/dev/null || break
    sleep 0.1
  done
  kill -KILL "$browser" 2>/dev/null || true
  local code=0
  wait "$browser" || code=$?
  browser=
  if [ "$code" -ne 0 ]; then
    echo "scene $scene: the browser ended with code $code; its output:" >&2
    tail -n 20 "$work/browser.out" >&2
    exit 1
  fi
}

cleanup() {
  local pid
  for pid in ${browser:-} ${stand_in:-} ${xvfb:-}; do kill -KILL "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}

scenes=("$@")
if [ ${#scenes[@]} -eq 0 ]; then
  mapfile -t scenes < <(declare -F | sed -n 's/^declare -f scene_//p')
fi
for scene in "${scenes[@]}"; do
  if ! declare -F "scene_$scene" >/dev/null; then
    echo "unknown scene: $scene (known: $(declare -F | sed -n 's/^declare -f scene_//p' | xargs))" >&2
    exit 2
  fi
done

need_tools
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target PelloraExplorer PelloraStandIn
mkdir -p "$out"

work=$(mktemp -d)
trap cleanup EXIT
mkdir -m 700 "$work/run"

# Appended to, so that each scene can empty it.
start_stand_in "$work/stand_in.out"
start_xvfb "${screen_width}x${screen_height}" "$work/xvfb.out"

unset QT_QPA_PLATFORM
for scene in "${scenes[@]}"; do
  rm -rf "$work/config"
  write_browser_config "$work/config"
  : >"$work/stand_in.out"
  start_browser
  "scene_$scene"
  stop_browser
done
