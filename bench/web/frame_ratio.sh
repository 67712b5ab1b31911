#!/usr/bin/env bash
# The headless frame under node against the native headless frame, same scenes, same run.
#
#   frame_ratio.sh NATIVE_BUILD WEB_BUILD [SCENE...]
#
# Each program times 1,200 frames after 120 of settling, twice in a row:
#   warm  after WARM_RUNS (default 10) untimed runs of the same scene and frames in the same
#         process: the figure the goal is about. Node compiles wasm first with a quick baseline
#         compiler and recompiles a function optimized only once it has run hot for a while;
#         code that runs in a few frames of a scene (an event, a state change) takes several
#         runs to get there. Ten runs are 13,200 frames, under four minutes of play at 60 a second.
#   cold  the first run of a fresh process, mostly on the baseline code and recompiling meanwhile.
# Run it pinned to two cores or more (taskset -c 10-12 ...): node compiles and collects on
# threads of its own, which on a single core stall the frame they land in; natively the program
# has one thread either way.
set -euo pipefail
native="${1:?usage: frame_ratio.sh NATIVE_BUILD WEB_BUILD [SCENE...]}"
web="${2:?usage: frame_ratio.sh NATIVE_BUILD WEB_BUILD [SCENE...]}"
shift 2
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(menu demo level0 lab_ragdoll_drop)
warm="${WARM_RUNS:-10}"
assets="$(cd "$(dirname "$0")/../.." && pwd)/assets"
ratio='import json,sys
n, w = json.loads(sys.argv[1]), json.loads(sys.argv[2])
print("%-18s %-4s native p50 %6.1f us p99 %6.1f us | node p50 %6.1f us p99 %6.1f us | ratio p50 %.2f p99 %.2f"
      % (n["scene"], sys.argv[3], n["p50_us"], n["p99_us"], w["p50_us"], w["p99_us"],
         w["p50_us"] / n["p50_us"], w["p99_us"] / n["p99_us"]))'
for scene in "${scenes[@]}"; do
  for runs in "$warm" 0; do
    a=$(mktemp -d); b=$(mktemp -d)
    n=$("$native/bench/ragflip_frame_times" "$assets" "$a" "$scene" 120 1200 "$runs")
    w=$(node --no-experimental-fetch "$web/ragflip_frame_times.js" "$assets" "$b" "$scene" 120 1200 "$runs")
    rm -rf "$a" "$b"
    python3 -c "$ratio" "$n" "$w" "$([ "$runs" = 0 ] && echo cold || echo warm)"
  done
done
