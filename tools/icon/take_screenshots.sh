#!/usr/bin/env bash
# Takes the pictures the AppStream metadata shows, from the game itself under a virtual X server,
# at 1600x900 for a returning player (tutorial done), into packaging/screenshots/:
# menu.png (the menu as it opens), level.png (level 0 by day), night.png (level 2 by night).
#
#   take_screenshots.sh BUILD/ragflip
set -euo pipefail
bin=$(realpath "$1")
root="$(cd "$(dirname "$0")/../.." && pwd)"
out="$root/packaging/screenshots"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$out"

shot() {  # NAME SCENE DAYTIME(0 day, 1 night)
  local data="$tmp/$1"
  mkdir -p "$data"
  python3 - "$data/settings.db" "$3" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")
db.executemany("INSERT INTO settings VALUES (?, ?)", [
    ("firstTimeInTheGame", 1), ("jumpHelpCompleted", 1), ("muteMusic", 1),
    ("muteAudioEffects", 1), ("dayTimeNumber", int(sys.argv[2]))])
db.commit()
PY
  local scene=()
  [ -n "$2" ] && scene=(--scene "$2")
  xvfb-run -a -s "-screen 0 1600x900x24" env SDL_AUDIODRIVER=dummy "$bin" --assets "$root/assets" \
    --data-dir "$data" --seed 1 --screen 1600x900 "${scene[@]}" --frames 60 \
    --screenshot "$out/$1.png" >/dev/null
}

shot menu "" 0
shot level level0 0
shot night level2 1
