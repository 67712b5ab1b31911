#!/usr/bin/env bash
# The game's window under Xvfb carries the game's title, the desktop entry's id as its class (the
# desktop matches the window to the entry by it) and the game's 64-pixel icon.
#
#   window_identity_test.sh RAGFLIP_BINARY
set -euo pipefail
bin=$(realpath "$1")
if [ -z "${WINDOW_TEST_IN_XVFB:-}" ]; then
  command -v xvfb-run >/dev/null || { echo "xvfb-run is not installed" >&2; exit 1; }
  WINDOW_TEST_IN_XVFB=1 exec xvfb-run -a -s "-screen 0 640x480x24" bash "$0" "$bin"
fi
tmp="$(mktemp -d)"
# The system's GL libraries keep a few allocations to the end of the process, which a
# leak-checking build would report as the program's.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
  "$bin" --data-dir "$tmp" --seed 1 --screen 320x200 --scene demo >"$tmp/log" 2>&1 &
pid=$!
# How the game ends once it is stopped is no part of this test: a game stopped before it has put
# its handler for the stop in place ends by the signal, and a failing status here (under set -e)
# would fail a test whose checks all passed.
trap 'kill $pid 2>/dev/null || true; wait $pid 2>/dev/null || true; rm -rf "$tmp"' EXIT
id=""
for _ in $(seq 1 100); do
  id=$(xwininfo -root -children 2>/dev/null | awk '/"ragflip"/ {print $1; exit}')
  [ -n "$id" ] && break
  kill -0 $pid 2>/dev/null || { cat "$tmp/log"; echo "FAIL: the game ended before its window showed" >&2; exit 1; }
  sleep 0.2
done
[ -n "$id" ] || { cat "$tmp/log"; echo "FAIL: no window titled ragflip" >&2; exit 1; }
# The title comes with the window; the icon is set just after it: on a loaded machine the window
# can be found between the two, so the properties are read until the icon is there (or 20 s).
for _ in $(seq 1 100); do
  props=$(xprop -id "$id" WM_CLASS _NET_WM_NAME _NET_WM_ICON 2>/dev/null || true)
  grep -q 'Icon (64 x 64)' <<<"$props" && break
  sleep 0.2
done
grep -q 'WM_CLASS(STRING) = "org.ragflip.Ragflip", "org.ragflip.Ragflip"' <<<"$props" ||
  { echo "$props" | head -3; echo "FAIL: the window's class is not the desktop entry's id" >&2; exit 1; }
grep -q '_NET_WM_NAME(UTF8_STRING) = "ragflip"' <<<"$props" || { echo "FAIL: title" >&2; exit 1; }
grep -q 'Icon (64 x 64)' <<<"$props" || { echo "FAIL: the window has no 64x64 icon" >&2; exit 1; }
echo ok
