#!/usr/bin/env bash
# The generated data the page preloads besides assets/: the sounds the desktop build synthesized,
# compressed to Ogg Vorbis (the game's mixer decodes it), and the text and icon fonts cut down to
# the glyphs the game can show (tools/web/font_subset.py). Only what changed is made again.
#
#   web-data.sh NATIVE_BUILD OUT
set -euo pipefail
native="${1:?usage: web-data.sh NATIVE_BUILD OUT}"
out="${2:?usage: web-data.sh NATIVE_BUILD OUT}"
root="$(cd "$(dirname "$0")/.." && pwd)"
mkdir -p "$out/sounds" "$out/fonts"
rm -f "$out"/sounds/*.wav
for f in "$native"/sounds/*.wav; do
  dest="$out/sounds/$(basename "${f%.wav}").ogg"
  if [ ! "$dest" -nt "$f" ]; then
    oggenc --quiet -q 3 -o "$dest.part" "$f"
    mv "$dest.part" "$dest"
  fi
done
font=/usr/share/fonts/truetype/wqy/wqy-microhei.ttc
sub="$out/fonts/wqy-microhei.ttc"
# Made again whenever a text may have changed: the subset takes a fraction of a second.
python3 "$root/tools/web/font_subset.py" "$root" "$font" "$sub" 2>/dev/null
# The icon font and its names, cut to the icons the game names.
python3 "$root/tools/web/font_subset.py" "$root" --icons \
  /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf \
  /usr/share/fonts-material-design-icons-iconfont/scss/_variables.scss \
  "$out/fonts/MaterialIcons-Regular.ttf" "$out/fonts/_variables.scss" 2>/dev/null
