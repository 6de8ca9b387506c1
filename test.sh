#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test with no network but loopback.
set -euo pipefail
cd "$(dirname "$0")"
scripts/install-deps.sh
scripts/build.sh

export QT_QPA_PLATFORM=offscreen
export QTWEBENGINE_DISABLE_SANDBOX=1
ctest_cmd=(ctest --test-dir build --output-on-failure -j2 "$@")

if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: running the tests without a private network namespace." >&2
  exec "${ctest_cmd[@]}"
fi

# Tests reach 127.0.0.1 only: a namespace with loopback alone, and a hosts file that
# points the item-detail hosts at it. A private process namespace as well, so that the
# tests that stop "every PelloraExplorer of the user" never touch a browser running outside.
hosts=$(mktemp)
trap 'rm -f "$hosts"' EXIT
cat > "$hosts" <<HOSTS
127.0.0.1 localhost item.taobao.com detail.tmall.com detail.tmall.hk
::1 localhost
HOSTS
unshare -nmpf --mount-proc bash -c 'ip link set lo up && mount --bind "$0" /etc/hosts && "$@"; exit $?' "$hosts" "${ctest_cmd[@]}"
