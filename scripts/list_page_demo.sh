#!/usr/bin/env bash
# The browser on the stand-in service's sample search page, a badge with coupon and commission on
# every item card:
#   scripts/list_page_demo.sh                 opens the browser (on a virtual X server without a display)
#   scripts/list_page_demo.sh --shots [dir]   takes pictures under a virtual X server instead,
#                                             default build/screenshots: list_page.png (a search
#                                             page of the 2023-24 shape), list_page_2025.png (of
#                                             2025) and list_shop.png (a shop page of the older shape)
# As scripts/item_page_demo.sh: the stand-in on a free port of 127.0.0.1, the browser with a data
# directory of its own, both in private mount and process namespaces whose hosts file points the
# item, search and sample shop hosts at 127.0.0.1.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stand_in_env.sh
run_demo "$@" <<'INSIDE'
set -euo pipefail
work=$1 shots=$2
source scripts/stand_in_env.sh
start_demo "$work"
search=http://s.taobao.com:$port/search?q=%E8%BF%9E%E8%A1%A3%E8%A3%99
[ -n "$shots" ] || open_demo_browser "$search&hash=$RANDOM"

# One picture of the page $2: the browser started afresh (its cache empty), $3 conversions
# answered, then two seconds for the page to draw the badges.
picture() {
  rm -rf "$XDG_CONFIG_HOME"
  write_browser_config "$XDG_CONFIG_HOME" "$2"
  curl -s -d "" "$control/reset" >/dev/null
  build/bin/PelloraExplorer >/dev/null 2>&1 &
  local browser=$!
  for _ in $(seq 300); do
    [ "$(curl -s "$control/requests" | grep -o '"/v1/get-privilege"' | wc -l)" -ge "$3" ] && break
    sleep 0.1
  done
  sleep 2
  import -window root "$shots/$1"
  kill "$browser"
  wait "$browser" || true
  echo "$shots/$1"
}
start_xvfb 1360x840 "$work/xvfb.log"
picture list_page.png "$search&layout=2023&hash=$RANDOM" 44
picture list_page_2025.png "$search&layout=2025&hash=$RANDOM" 44
picture list_shop.png "http://shop530000.taobao.com:$port/shop.htm?layout=classic" 24
INSIDE

