#!/usr/bin/env bash
# Renders scenes in a window under Xvfb (software GL, no sound device) and checks each picture
# is the window's size and not blank.
#   scene_screenshots_test.sh RAGFLIP_BINARY PNG_CHECK [OPTION...] SCENE...
# Options:
#   --screen WxH       the window's size (default 1280x720)
#   --save "K=V ..."   start from a save holding these keys (a returning player, a time of day)
#   --script FILE      run this script (`click`, `key`, `screenshot NAME.png` ...) instead of 20
#                      frames and one picture; every picture it writes is checked (each differs
#                      from the one before it by name), and a click or key that reaches no
#                      widget fails the test.
set -euo pipefail
bin=$(realpath "$1") check=$(realpath "$2")
shift 2
screen=1280x720 save="" script=""
while [ $# -gt 0 ]; do
  case "$1" in
    --screen) screen=$2; shift 2 ;;
    --save) save=$2; shift 2 ;;
    --script) script=$(realpath "$2"); shift 2 ;;
    *) break ;;
  esac
done
width=${screen%x*} height=${screen#*x}
command -v xvfb-run > /dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# The system's GL and D-Bus libraries keep a few allocations to the end of the process, which
# a leak-checking build would report as the program's.
leaks="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
for scene in "$@"; do
  data="$out/data-$scene"
  mkdir -p "$data"
  if [ -n "$save" ]; then
    # The save's table as the game keeps it: one integer per key.
    python3 - "$data/settings.db" $save <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE settings(key TEXT PRIMARY KEY, value INTEGER NOT NULL)")
db.executemany("INSERT INTO settings VALUES (?, ?)",
               [(k, int(v)) for k, v in (a.split("=", 1) for a in sys.argv[2:])])
db.commit()
PY
  fi
  run=(xvfb-run -a -s "-screen 0 ${screen}x24" env SDL_AUDIODRIVER=dummy ASAN_OPTIONS="$leaks"
       "$bin" --data-dir "$data" --screen "$screen" --scene "$scene")
  if [ -z "$script" ]; then
    "${run[@]}" --frames 20 --screenshot "$out/$scene.png"
    python3 "$check" "$out/$scene.png" "$width" "$height"
  else
    mkdir -p "$out/$scene"
    (cd "$out/$scene" && "${run[@]}" --script "$script") 2> >(tee "$out/$scene.log" >&2)
    # A click or key that reached no widget leaves the pictures after it meaningless.
    if grep -E "did not take the touch|no object named|not bound to anything" "$out/$scene.log"; then
      echo "$script: a touch or key missed (above)" >&2
      exit 1
    fi
    shots=$(cd "$out/$scene" && ls *.png 2> /dev/null | sort || true)
    [ -n "$shots" ] || { echo "$script wrote no picture" >&2; exit 1; }
    # In the order of their names, each picture differs from the one before: a script names
    # its pictures so that each follows an action that changes what is shown.
    prev=""
    for shot in $shots; do
      python3 "$check" "$out/$scene/$shot" "$width" "$height" ${prev:+--differs "$out/$scene/$prev"}
      prev=$shot
    done
  fi
done
