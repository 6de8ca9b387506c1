#!/usr/bin/env bash
# The browser on the stand-in service's sample item page, with the coupon and commission buttons:
#   scripts/item_page_demo.sh                 opens the browser (on a virtual X server without a display)
#   scripts/item_page_demo.sh --shots [dir]   takes pictures under a virtual X server instead,
#                                             default build/screenshots: item_page.png (both buttons),
#                                             item_page_failed.png (a conversion the service refuses),
#                                             item_page_2025.png (a page of today's layout, rendered
#                                             after its load event) and item_page_card.png (a page
#                                             without a price block: the buttons in a card)
# The stand-in runs on a free port of 127.0.0.1, the browser with a data directory of its own, and
# both in private mount and process namespaces where a hosts file of their own points
# item.taobao.com at 127.0.0.1; everything started here ends with the browser.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/stand_in_env.sh
run_demo "$@" <<'INSIDE'
set -euo pipefail
work=$1 shots=$2
source scripts/stand_in_env.sh
start_demo "$work"
[ -n "$shots" ] || open_demo_browser "http://item.taobao.com:$port/item.htm?id=520000000001"

# One picture of the page $2: the browser started afresh, the buttons in (the item lookup
# answered), then $3 seconds (default 3) for the page to render and draw them.
picture() {
  write_browser_config "$XDG_CONFIG_HOME" "$2"
  build/bin/PelloraExplorer >/dev/null 2>&1 &
  local browser=$!
  for _ in $(seq 200); do
    curl -s "$control/requests" | grep -q get-item-info && break
    sleep 0.1
  done
  sleep "${3:-3}"
  import -window root "$shots/$1"
  kill "$browser"
  wait "$browser" || true
  echo "$shots/$1"
}
item=http://item.taobao.com:$port/item.htm?id=520000000001
start_xvfb 1360x840 "$work/xvfb.log"
curl -s -d "" "$control/reset" >/dev/null
picture item_page.png "$item"
curl -s -d "" "$control/reset" >/dev/null
curl -s -d "path=/v1/get-privilege&status=502" "$control/misbehave" >/dev/null
curl -s --data-urlencode "path=/v2/get-privilege" \
  --data-urlencode 'body={"status":500,"msg":"商品不存在：item-not-exist"}' "$control/misbehave" >/dev/null
picture item_page_failed.png "$item"
curl -s -d "" "$control/reset" >/dev/null
picture item_page_2025.png "$item&layout=2025&hash=$RANDOM"
curl -s -d "" "$control/reset" >/dev/null
# The page waits 15 s for a price block before the card.
picture item_page_card.png "$item&layout=none&render_ms=0" 18
INSIDE

