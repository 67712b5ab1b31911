#!/usr/bin/env bash
# Renders scenes in a 1280x720 window under Xvfb (software GL, no sound device) and checks each
# picture is the window's size and not blank.
#   scene_screenshots_test.sh RAGFLIP_BINARY PNG_CHECK SCENE...
set -euo pipefail
bin=$1 check=$2
shift 2
command -v xvfb-run > /dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
# Under the sanitizers the leak check is left to the headless tests: the software GL driver and
# the window system's libraries leak a few allocations at exit that cannot be told apart by name.
for scene in "$@"; do
  xvfb-run -a -s "-screen 0 1280x720x24" env SDL_AUDIODRIVER=dummy ASAN_OPTIONS=detect_leaks=0 \
    "$bin" --data-dir "$out/data" --screen 1280x720 --scene "$scene" --frames 20 --screenshot "$out/$scene.png"
  python3 "$check" "$out/$scene.png" 1280 720
done
