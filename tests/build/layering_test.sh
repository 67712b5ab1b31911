#!/usr/bin/env bash
# The layering checks, proved on planted code in a temporary folder (never in the tree):
#  - with the game's include path, "platform/..." and the game's folders preprocess and
#    "engine/..." does not;
#  - scripts/check_game_includes.sh passes clean game code and fails on each library header the
#    engine wraps, and on a way around the include path.
#
#   layering_test.sh CHECK_SCRIPT CXX -IDIR...
set -uo pipefail
check="$1"
cxx="$2"
shift 2
includes=("$@")

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

preprocesses() {
  printf '%s\n' "$1" >"$tmp/probe.cpp"
  "$cxx" -std=c++20 -E -x c++ "${includes[@]}" "$tmp/probe.cpp" -o /dev/null 2>"$tmp/probe.err"
}
preprocesses '#include "platform/scene.h"
#include "state/global_manager.h"' || fail "game headers do not preprocess: $(cat "$tmp/probe.err")"
preprocesses '#include "engine/core/world_impl.h"' && fail "an engine header is reachable from game code"

mkdir -p "$tmp/game/state"
cat >"$tmp/game/state/clean.cpp" <<'CPP'
#include "state/clean.h"

#include <string>
#include <nlohmann/json.hpp>

#include "platform/scene.h"
// #include <SDL.h> is only a comment
CPP
bash "$check" "$tmp/game" 2>"$tmp/clean.err" || fail "clean game code rejected: $(cat "$tmp/clean.err")"
bash "$check" --stamp "$tmp/stamp" "$tmp/game" && [ -f "$tmp/stamp" ] || fail "no stamp for clean code"

planted=(
  '#include <btBulletDynamicsCommon.h>'
  '#include <bullet/btBulletDynamicsCommon.h>'
  '#include <LinearMath/btVector3.h>'
  '#include <SDL.h>'
  '#include <SDL2/SDL.h>'
  '#include <SDL_mixer.h>'
  '#include <GL/gl.h>'
  '#include <GLES3/gl3.h>'
  '#include <epoxy/gl.h>'
  '#include <ft2build.h>'
  '#include <freetype/freetype.h>'
  '#include <sqlite3.h>'
  '#include <stb_image.h>'
  '#include <stb/stb_image_write.h>'
  '#include <libavcodec/avcodec.h>'
  '#include <libswscale/swscale.h>'
  '#include "engine/core/world_impl.h"'
  '#include "../engine/core/world_impl.h"'
  '  #  include   "sqlite3.h"'
)
for line in "${planted[@]}"; do
  rm -rf "$tmp/bad"
  mkdir -p "$tmp/bad/hero"
  printf '#include "platform/scene.h"\n%s\n' "$line" >"$tmp/bad/hero/planted.h"
  rm -f "$tmp/stamp"
  if bash "$check" --stamp "$tmp/stamp" "$tmp/bad" 2>"$tmp/bad.err"; then
    fail "not caught: $line"
  elif ! grep -q "planted.h:2:" "$tmp/bad.err"; then
    fail "no file and line for: $line ($(cat "$tmp/bad.err"))"
  fi
  [ -f "$tmp/stamp" ] && fail "stamp written despite: $line"
done

[ "$failures" -eq 0 ] && echo "layering checks hold"
exit $((failures > 0))
