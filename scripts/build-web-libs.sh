#!/usr/bin/env bash
# Builds the libraries of the web build (SDL2, Bullet, FreeType, SQLite, and googletest for the
# unit tests under node) with
# emscripten from Debian's source packages that install-web-deps.sh unpacked, once: the result
# lands in CACHE_DIR/libs-KEY, KEY a hash of the source versions, the compiler's version and this
# script, so that a fresh clone on the same machine reuses it and a new version builds anew.
# Downloads nothing; never uses emscripten's ports.
#
#   build-web-libs.sh SOURCE_DIR CACHE_DIR JOBS
#
# Prints the folder of the built libraries (include/ and lib/) on stdout, and nothing else.
set -euo pipefail

src_dir="${1:?usage: build-web-libs.sh SOURCE_DIR CACHE_DIR JOBS}"
cache_dir="${2:?usage: build-web-libs.sh SOURCE_DIR CACHE_DIR JOBS}"
jobs="${3:?usage: build-web-libs.sh SOURCE_DIR CACHE_DIR JOBS}"
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"

[ -f "$src_dir/versions" ] || { echo "build-web-libs: no $src_dir/versions (run install-web-deps.sh)" >&2; exit 1; }
key=$( { cat "$src_dir/versions"; emcc --version | head -n 1; cat "$0"; } | sha256sum | cut -c1-16)
out="$cache_dir/libs-$key"
if [ -f "$out/.complete" ]; then
  echo "$out"
  exit 0
fi

version_of() { awk -v p="$1" '$1 == p { print $2 }' "$src_dir/versions"; }
source_of() { echo "$src_dir/$1-$(version_of "$1")"; }

work="$cache_dir/work-$key"
rm -rf "$work" "$out"
mkdir -p "$work" "$out/include" "$out/lib"
# Some install rules write to relative folders: the working folder is the scratch one.
cd "$work"
log="$work/build.log"
echo "build-web-libs: building the web libraries into $out (log: $log)" >&2
step() { echo "build-web-libs: $1" >&2; }
fail() { echo "build-web-libs: failed; the end of $log:" >&2; tail -n 40 "$log" >&2; exit 1; }
trap fail ERR

flags="-O2"
cmake_common=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$out"
  -DCMAKE_C_FLAGS_RELEASE="$flags" -DCMAKE_CXX_FLAGS_RELEASE="$flags" -DBUILD_SHARED_LIBS=OFF)

step "SDL2 $(version_of libsdl2) (its configure runs a few hundred checks: minutes)"
emcmake cmake -S "$(source_of libsdl2)" -B "$work/sdl2" "${cmake_common[@]}" \
  -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF >>"$log" 2>&1
cmake --build "$work/sdl2" -j "$jobs" >>"$log" 2>&1
cmake --install "$work/sdl2" >>"$log" 2>&1

step "Bullet $(version_of bullet) (single precision, the four libraries the game uses)"
emcmake cmake -S "$(source_of bullet)" -B "$work/bullet" "${cmake_common[@]}" \
  -DUSE_DOUBLE_PRECISION=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF \
  -DBUILD_BULLET3=OFF -DBUILD_PYBULLET=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
  -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON \
  -DINCLUDE_INSTALL_DIR="$out/include/bullet" -DLIB_DESTINATION="$out/lib" >>"$log" 2>&1
cmake --build "$work/bullet" -j "$jobs" >>"$log" 2>&1
cmake --install "$work/bullet" >>"$log" 2>&1

step "FreeType $(version_of freetype)"
emcmake cmake -S "$(source_of freetype)" -B "$work/freetype" "${cmake_common[@]}" \
  -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON \
  -DFT_DISABLE_BROTLI=ON >>"$log" 2>&1
cmake --build "$work/freetype" -j "$jobs" >>"$log" 2>&1
cmake --install "$work/freetype" >>"$log" 2>&1

step "SQLite $(version_of sqlite3) (the amalgamation from the full tree)"
mkdir -p "$work/sqlite"
(cd "$work/sqlite" && "$(source_of sqlite3)/configure" --disable-tcl >>"$log" 2>&1 &&
  make sqlite3.c >>"$log" 2>&1)
emcc -O2 -c "$work/sqlite/sqlite3.c" -o "$work/sqlite/sqlite3.o" -DSQLITE_THREADSAFE=0 \
  -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=0 >>"$log" 2>&1
emar rcs "$out/lib/libsqlite3.a" "$work/sqlite/sqlite3.o" >>"$log" 2>&1
cp "$work/sqlite/sqlite3.h" "$work/sqlite/sqlite3ext.h" "$out/include/"

step "googletest $(version_of googletest)"
emcmake cmake -S "$(source_of googletest)" -B "$work/gtest" "${cmake_common[@]}" \
  -DCMAKE_CXX_FLAGS="-fexceptions" -Dgtest_disable_pthreads=ON -DBUILD_GMOCK=ON >>"$log" 2>&1
cmake --build "$work/gtest" -j "$jobs" >>"$log" 2>&1
cmake --install "$work/gtest" >>"$log" 2>&1

trap - ERR
cp "$src_dir/versions" "$out/versions"
touch "$out/.complete"
rm -rf "$work"
step "done"
echo "$out"
