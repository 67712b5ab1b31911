#!/usr/bin/env bash
# Fails when game code includes what only the engine may: an engine header, or a header of the
# libraries the engine wraps (Bullet, SDL, GL and its loader, FreeType, SQLite, stb, libav*).
# The game's include path already stops "engine/..." from compiling; the libraries sit on the
# system path, so only this check keeps them out.
#
#   check_game_includes.sh [--stamp FILE] DIR...
#
# Scans the .h and .cpp files under each DIR; prints every offending line as FILE:LINE and exits
# 1 when there is one. With --stamp, touches FILE when the code is clean (for the build).
set -euo pipefail

stamp=""
if [ "${1:-}" = "--stamp" ]; then
  stamp="$2"
  shift 2
fi

# Include paths (what stands between the quotes or angle brackets) the game must not name.
forbidden='^(engine/|.*\.\./)'                                # the engine, or around the include path
forbidden+='|^(SDL2?/|SDL(_[A-Za-z0-9_]+)?\.h$)'             # SDL, SDL_mixer
forbidden+='|^(GL|GLES[0-9]*|EGL|KHR|epoxy)/'                # GL, GLES, the loader
forbidden+='|^(ft2build\.h$|freetype2?/)'                    # FreeType
forbidden+='|^sqlite3(ext)?\.h$'                             # SQLite
forbidden+='|^(bullet/|Bullet[A-Za-z]*/|LinearMath/|bt[A-Z][A-Za-z]*\.h$)'  # Bullet
forbidden+='|^(stb/|stb_[A-Za-z0-9_]+\.h$)'                  # stb
forbidden+='|^(libavcodec|libavformat|libavutil|libswscale)/'  # libav*, the video encoder

found=0
for dir in "$@"; do
  [ -e "$dir" ] || continue
  while IFS= read -r -d '' file; do
    line=0
    while IFS= read -r text || [ -n "$text" ]; do
      line=$((line + 1))
      [[ $text =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\<\"]([^\>\"]+)[\>\"] ]] || continue
      path="${BASH_REMATCH[1]}"
      if [[ $path =~ $forbidden ]]; then
        echo "$file:$line: game code includes <$path>; it reaches the engine only through platform/" >&2
        found=1
      fi
    done <"$file"
  done < <(find "$dir" -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
done

[ "$found" -eq 0 ] || exit 1
if [ -n "$stamp" ]; then touch "$stamp"; fi
