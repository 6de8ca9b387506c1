#!/usr/bin/env bash
# Pictures of the marketer's workbench in the real browser, driven with the mouse and keyboard
# under a virtual X server against the stand-in service:
#   scripts/workbench_screenshots.sh [output folder]   (default: docs/screenshots)
# promotion_copied.png: the tip after "复制文案" on an item page; history_rows.png: the history
# window after six lookups, one of them refused; history_search.png: the same searched for "短袖".
# As in item_page_demo.sh, the stand-in and the browser run in private mount and process
# namespaces whose hosts file points item.taobao.com at 127.0.0.1. Needs xdotool and imagemagick.
set -euo pipefail
out=$(realpath -m "${1:-$(dirname "$0")/../docs/screenshots}")
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target PelloraExplorer PelloraStandIn
mkdir -p "$out"

source scripts/stand_in_env.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/inside.sh" <<'INSIDE'
set -euo pipefail
work=$1 out=$2 build=$3
export QTWEBENGINE_DISABLE_SANDBOX=1 XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -m 700 "$work/run"
unset QT_QPA_PLATFORM
source scripts/stand_in_env.sh
start_stand_in "$work/stand_in.log"
control=http://127.0.0.1:$port/_control
item=http://item.taobao.com:$port/item.htm

# The frame is 1280x760 in the middle of the screen; the navigation bar's controls sit 59 pixels
# below its top: the address box from x=182, "复制文案" around x=804, "浏览历史" at x=1217.
readonly frame_width=1280 frame_height=760

fail() {
  import -window root "$out/workbench.failed.png" || true
  echo "$1; the screen at that moment is $out/workbench.failed.png" >&2
  exit 1
}

# Waits until the stand-in has converted $1 links in all.
wait_conversions() {
  for _ in $(seq 300); do
    [ "$(curl -s "$control/requests" | grep -o '"/v1/get-privilege"' | wc -l)" -ge "$1" ] && return 0
    sleep 0.1
  done
  fail "fewer than $1 conversions"
}

# Top left corner of the window named $1 whose size is $2x$3, as "x y".
window_origin() {
  local wid
  for wid in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    if [ "$WIDTH" -ge "$2" ] && [ "$HEIGHT" -ge "$3" ]; then
      echo "$((X + (WIDTH - $2) / 2)) $((Y + (HEIGHT - $3) / 2))"
      return 0
    fi
  done
  return 1
}

click_frame() {
  local fx fy
  read -r fx fy < <(window_origin 'Pellora浏览器' $frame_width $frame_height) || fail "no frame"
  xdotool mousemove $((fx + $1)) $((fy + $2)) click 1
}

# Types the address into the address box and loads it in the current tab.
visit() {
  click_frame 400 59
  sleep 0.3
  xdotool key ctrl+a
  xdotool type --delay 15 "$1"
  xdotool key Return
}

shoot_frame() {
  local fx fy
  read -r fx fy < <(window_origin 'Pellora浏览器' $frame_width $frame_height) || fail "no frame"
  import -window root -crop "${frame_width}x${frame_height}+${fx}+${fy}" +repage "$out/$1"
  echo "$out/$1"
}

# The history window is 980x600 inside its shadow band.
shoot_history() {
  local hx hy
  read -r hx hy < <(window_origin '浏览历史' 980 600) || fail "no history window"
  import -window root -crop "980x600+${hx}+${hy}" +repage "$out/$1"
  echo "$out/$1"
}

start_xvfb 1360x840 "$work/xvfb.log"
write_browser_config "$XDG_CONFIG_HOME" "$item?id=520000000001"
"$build/bin/PelloraExplorer" >"$work/browser.log" 2>&1 &
browser=$!
wait_conversions 1
sleep 3
click_frame 804 59
sleep 0.3
shoot_frame promotion_copied.png

conversions=1
for id in 520000000002 520000000009 520000000003 520000000004 520000000002; do
  visit "$item?id=$id"
  conversions=$((conversions + 1))
  wait_conversions $conversions
  sleep 1
done
click_frame 1217 59
sleep 1.5
shoot_history history_rows.png

read -r hx hy < <(window_origin '浏览历史' 980 600) || fail "no history window"
xdotool mousemove $((hx + 150)) $((hy + 53)) click 1
sleep 0.3
xdotool type --delay 50 "短袖"
xdotool key Return
sleep 1
shoot_history history_search.png
kill "$browser"
wait "$browser" || true
INSIDE

run_with_item_hosts "$work" "$work/inside.sh" "$work" "$out" "$build"
