#!/usr/bin/env bash
# What the web build needs beyond the desktop's: Debian's emscripten and chromium, the deb-src
# entries for the archives apt already uses, and the source packages of the libraries the web
# build compiles itself (SDL2, Bullet, FreeType, SQLite, and googletest for the unit tests under
# node; the game mixes its own sound). Safe to run again: when
# everything is present it only checks and returns. The build that follows downloads nothing.
#
#   install-web-deps.sh SOURCE_DIR
#
# SOURCE_DIR receives one unpacked folder per source package, named PACKAGE-VERSION, and a file
# `versions` (one "package version" a line) that keys the cache of the built libraries.
set -euo pipefail

src_dir="${1:?usage: install-web-deps.sh SOURCE_DIR}"
source_packages=(libsdl2 bullet freetype sqlite3 googletest)
packages=(emscripten chromium tcl dpkg-dev xz-utils python3 ninja-build fonts-wqy-microhei
  vorbis-tools fonttools)

sudo=""
[ "$(id -u)" -ne 0 ] && sudo="sudo"
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# deb-src beside every deb entry of the deb822 lists, with the same archives and keys.
src_list=/etc/apt/sources.list.d/ragflip-deb-src.sources
need_update=0
if [ ! -f "$src_list" ]; then
  tmp=$(mktemp)
  for f in /etc/apt/sources.list.d/*.sources; do
    [ "$f" = "$src_list" ] && continue
    # Only stanzas of the Debian archives: others may have no sources to give.
    awk 'BEGIN { RS=""; ORS="\n\n" }
         /URIs:[ \t]*https?:\/\/deb\.debian\.org\// && /Types:[^\n]*deb/ {
           sub(/Types:[^\n]*/, "Types: deb-src"); print }' "$f" >>"$tmp"
  done
  if [ ! -s "$tmp" ]; then
    echo "install-web-deps: no Debian archive in /etc/apt/sources.list.d/*.sources to mirror" >&2
    exit 1
  fi
  $sudo install -m 644 "$tmp" "$src_list"
  rm -f "$tmp"
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ "$need_update" -eq 1 ]; then
  $sudo apt-get update -qq
fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "install-web-deps: installing ${missing[*]}" >&2
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

mkdir -p "$src_dir"
versions=""
for p in "${source_packages[@]}"; do
  v=$(apt-cache showsrc "$p" | awk '/^Version:/ { print $2; exit }')
  if [ -z "$v" ]; then
    echo "install-web-deps: apt knows no source package $p" >&2
    exit 1
  fi
  versions+="$p $v"$'\n'
  if [ ! -f "$src_dir/$p-$v/.fetched" ]; then
    echo "install-web-deps: fetching the source of $p $v" >&2
    work="$src_dir/.fetch-$p"
    rm -rf "$work" "$src_dir/$p-$v"
    mkdir -p "$work"
    (cd "$work" && apt-get source -qq "$p=$v" >/dev/null)
    unpacked=$(find "$work" -mindepth 1 -maxdepth 1 -type d | head -n 1)
    mv "$unpacked" "$src_dir/$p-$v"
    rm -rf "$work"
    touch "$src_dir/$p-$v/.fetched"
  fi
done
printf '%s' "$versions" >"$src_dir/versions.new"
mv "$src_dir/versions.new" "$src_dir/versions"
