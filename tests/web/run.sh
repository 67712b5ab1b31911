#!/usr/bin/env bash
# make test-web: the web build under node and in headless chromium.
#   1. the unit tests that wasm can run, under node, and a headless script: a dump, the store;
#   2. the page served on 127.0.0.1 and driven through the DevTools protocol (page_test.js),
#      its menu compared with the native GLES picture of the same save and size;
#   3. touch, keys, focus, sound and links (input_test.js); the saves: storage refused, a
#      damaged save, the flushes (store_test.js);
#   4. the fault pages (fault_test.js): no WebGL2, a data file missing, a bad start.
#
#   run.sh NATIVE_BUILD WEB_BUILD
set -euo pipefail
native="${1:?usage: run.sh NATIVE_BUILD WEB_BUILD}"
web="${2:?usage: run.sh NATIVE_BUILD WEB_BUILD}"
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
servers=()
cleanup() { for p in "${servers[@]}"; do kill "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
start=$(date +%s)

echo "test-web: a headless script under node"
mkdir -p "$work/node-data"
printf 'frames 60\ndump\nframes 60\n' >"$work/script.txt"
node --no-experimental-fetch "$web/ragflip_node.js" --headless --data-dir "$work/node-data" \
  --seed 1 --script "$work/script.txt" >"$work/dump.json"
python3 -c 'import json,sys; d=json.load(open(sys.argv[1])); assert d["frame"]==60, d["frame"]; print("test-web: dump of", d["scene"], "at frame", d["frame"])' "$work/dump.json"
[ -f "$work/node-data/settings.db" ] || { echo "test-web: no settings.db written under node" >&2; exit 1; }

echo "test-web: the unit tests under node (tests/web/node_exclusions.txt names what is left out and why)"
excluded=$(grep -v '^#' "$here/node_exclusions.txt" | grep . | paste -sd: -)
node --no-experimental-fetch "$web/ragflip_tests.js" --gtest_brief=1 "--gtest_filter=-$excluded" \
  >"$work/unit.log" 2>&1 || { tail -n 60 "$work/unit.log"; exit 1; }
grep -E '^\[  PASSED  \]|tests? from .* ran' "$work/unit.log" | sed 's/^/test-web: /'

echo "test-web: every text the game shows has its glyph in the page's font"
python3 "$here/make_save.py" "$work/save.db"
printf 'frames 3\ndump\nframes 120\ndump\n' >"$work/texts.txt"
scenes=$(python3 -c 'import json,sys; print(" ".join(json.load(open(sys.argv[1]))["scenes"]))' \
  "$here/../../assets/scenes/build.json")
for who in first returning; do
  for scene in $scenes demo lab_outfits; do
    rm -rf "$work/texts-data" && mkdir -p "$work/texts-data"
    [ "$who" = returning ] && cp "$work/save.db" "$work/texts-data/settings.db"
    node --no-experimental-fetch "$web/ragflip_node.js" --headless --data-dir "$work/texts-data" \
      --seed 1 --scene "$scene" --script "$work/texts.txt" >"$work/texts-$who-$scene.json" 2>/dev/null
  done
done
python3 "$here/font_check.py" "$web/data/fonts/wqy-microhei.ttc" "$work"/texts-*.json
python3 "$here/font_check.py" --icons "$web/data/fonts/MaterialIcons-Regular.ttf" \
  "$web/data/fonts/_variables.scss" "$here/../../assets/content/sprites.json"

echo "test-web: the native menu of a returning player, as the reference picture"
mkdir -p "$work/native-data"
cp "$work/save.db" "$work/native-data/settings.db"
xvfb-run -a -s "-screen 0 1280x720x24" env SDL_AUDIODRIVER=dummy RAGFLIP_GLES=1 \
  "$native/ragflip" --data-dir "$work/native-data" --screen 1280x720 --seed 1 --frames 150 \
  --screenshot "$work/native_menu.png" 2>/dev/null

# Serves FOLDER on a free port of 127.0.0.1; sets `url`.
serve() {
  local log="$work/serve-$#-$RANDOM.log"
  python3 "$here/../../scripts/serve-web.py" "$1" 0 >"$log" 2>&1 &
  servers+=($!)
  for _ in $(seq 50); do grep -q "http://" "$log" && break; sleep 0.1; done
  url=$(grep -o 'http://[^ ]*' "$log")
}

echo "test-web: the page in headless chromium"
serve "$web"
page_url="$url"
node "$here/page_test.js" "$page_url" "$work/save.db" "$work/native_menu.png" "$work"

echo "test-web: touch, keys, focus, sound and links in the page"
node "$here/input_test.js" "$page_url" "$work/save.db"

echo "test-web: the page's saves"
node "$here/store_test.js" "$page_url" "$work/save.db" "$work"

echo "test-web: the fault pages"
mkdir -p "$work/no-data"
for f in index.html ragflip.js ragflip.wasm; do ln -s "$(cd "$web" && pwd)/$f" "$work/no-data/$f"; done
serve "$work/no-data"
node "$here/fault_test.js" "$page_url" "$url"
echo "test-web: passed in $(( $(date +%s) - start )) s"
