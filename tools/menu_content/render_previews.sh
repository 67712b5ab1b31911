#!/usr/bin/env bash
# Renders the level page's preview pictures from the level scenes themselves: each level at
# its first jump position, by day and by night, without its interface, in a window under Xvfb.
# Writes assets/sprites/levelN{Day,Night}.png, the "file" sprites levelNDay and levelNNight of
# assets/content/sprites.json. Run it after a level's look changes, and check the pictures in.
#
#   render_previews.sh RAGFLIP_BINARY [ASSETS_DIR]      (ASSETS_DIR: the repository's assets)
set -euo pipefail
bin=$1
root="$(cd "$(dirname "$0")/../.." && pwd)"
assets="${2:-$root/assets}"
size=640x360
frames=90  # the level's cover has faded and the hero stands at the edge
command -v xvfb-run > /dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
command -v sqlite3 > /dev/null || { echo "sqlite3 is not installed" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The assets as they are, but for the level scenes, whose interface is switched off.
mkdir -p "$work/assets/scenes"
for entry in "$assets"/*; do
  [ "$(basename "$entry")" = scenes ] || ln -s "$entry" "$work/assets/"
done
for scene in "$assets"/scenes/*.json; do ln -s "$scene" "$work/assets/scenes/"; done
levels=$(cd "$assets/scenes" && ls level*.json | sed 's/\.json$//' | sort)
for level in $levels; do
  rm "$work/assets/scenes/$level.json"
  python3 - "$assets/scenes/$level.json" "$work/assets/scenes/$level.json" <<'PY'
import json, sys
doc = json.load(open(sys.argv[1]))
for o in doc["objects"]:
    if o.get("name") == "mainCanvasScaler":
        o["active"] = False
json.dump(doc, open(sys.argv[2], "w"), ensure_ascii=False)
PY
done

mkdir -p "$assets/sprites"
for level in $levels; do
  for day in 0 1; do
    name="${level}$([ $day = 0 ] && echo Day || echo Night)"
    data="$work/data-$name"
    mkdir -p "$data"
    # A returning player's save: no tutorial, the chosen time of day, no sound.
    sqlite3 "$data/settings.db" "CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL);
      INSERT INTO settings VALUES ('firstTimeInTheGame', 1), ('jumpHelpCompleted', 1),
        ('dayTimeNumber', $day), ('muteMusic', 1), ('muteAudioEffects', 1), ('graphicQuality', 2);"
    xvfb-run -a -s "-screen 0 ${size}x24" env SDL_AUDIODRIVER=dummy \
      "$bin" --assets "$work/assets" --data-dir "$data" --seed 1 --screen "$size" \
      --scene "$level" --frames "$frames" --screenshot "$assets/sprites/$name.png" > /dev/null
    echo "wrote sprites/$name.png"
  done
done
