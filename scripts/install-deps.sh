#!/usr/bin/env bash
# Installs every Debian package the build, the game and the tests need. Safe to run again:
# when everything is present it only checks and returns.
set -euo pipefail

packages=(
  build-essential cmake pkg-config python3
  libbullet-dev libsdl2-dev libepoxy-dev
  libfreetype-dev fonts-wqy-microhei fonts-material-design-icons-iconfont
  libglm-dev nlohmann-json3-dev libsqlite3-dev sqlite3 libstb-dev
  libavcodec-dev libavformat-dev libavutil-dev libswscale-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth libgl1-mesa-dri
  clang-14 libclang-rt-14-dev
  desktop-file-utils appstream lintian x11-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "install-deps: installing ${missing[*]}" >&2
sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
