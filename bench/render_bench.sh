#!/usr/bin/env bash
# The desktop benchmarks: inside Xvfb at 1280x720 (software GL, no sound device), the frame of
# the demo scene against a bare frame and the time to the first frame (Google Benchmark), then the
# peak memory and the wall time to the first frame of the whole program, from a fresh process.
#
#   bench/render_bench.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
command -v xvfb-run > /dev/null || { echo "render_bench: xvfb-run is not installed" >&2; exit 1; }
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
x() { xvfb-run -a -s "-screen 0 1280x720x24" env SDL_AUDIODRIVER=dummy "$@"; }

x "$build/bench/ragflip_bench" --benchmark_filter='Desktop'

# A whole program under one X server: start, one frame, exit (timed); then 600 frames of the
# demo for the memory it settles at.
x bash -c '
  t0=$(date +%s%N)
  "$1/ragflip" --scene demo --screen 1280x720 --frames 1 --seed 1 --data-dir "$2" 2> /dev/null
  t1=$(date +%s%N)
  echo "program start to first frame, and exit: $(( (t1 - t0) / 1000000 )) ms"
  /usr/bin/time -f "peak memory over 600 demo frames: %M KB" \
    "$1/ragflip" --scene demo --screen 1280x720 --frames 600 --seed 1 --data-dir "$2" 2>&1 |
    grep "peak memory"' _ "$build" "$data"
