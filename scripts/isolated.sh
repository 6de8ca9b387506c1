#!/usr/bin/env bash
# Runs a command the way the tests run: only loopback, a hosts file that points the
# item-detail hosts, the search host and the sample shops' hosts at it, and a private process
# namespace, so that the tests that stop "every PelloraExplorer of the user" never touch a
# browser running outside.
#   scripts/isolated.sh ctest --test-dir build ...
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "Not root: running without a private network namespace." >&2
  exec "$@"
fi

hosts=$(mktemp)
trap 'rm -f "$hosts"' EXIT
cat > "$hosts" <<HOSTS
127.0.0.1 localhost item.taobao.com detail.tmall.com detail.tmall.hk s.taobao.com shop530000.taobao.com sample.tmall.com
::1 localhost
HOSTS
unshare -nmpf --mount-proc bash -c 'ip link set lo up && mount --bind "$0" /etc/hosts && "$@"; exit $?' "$hosts" "$@"
