#!/usr/bin/env bash
# Installs every Debian package the build, the programs and the tests need.
set -euo pipefail

packages=(
  cmake ninja-build g++ pkg-config git
  qt6-base-dev qt6-webengine-dev libgl-dev qt6-translations-l10n
  libcurl4-openssl-dev rapidjson-dev libminizip-dev libdeflate-dev zlib1g-dev libssl-dev
  libsqlite3-dev sqlite3
  libcpp-httplib-dev googletest libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool fonts-noto-cjk zip unzip curl openssl iproute2 util-linux imagemagick locales
  python3
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
  echo "These packages are missing: ${missing[*]}" >&2
  echo "Run this script as root (or with sudo) to install them." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y "${missing[@]}"
