#!/usr/bin/env bash
# The headless frame under node against the native headless frame, same scenes, same run.
#
#   frame_ratio.sh NATIVE_BUILD WEB_BUILD [SCENE...]
#
# Each program times 1,200 frames after 120 of settling, in two ways:
#   warm  ROUNDS (default 3) processes of each program, taking turns, each timing its frames
#         after WARM_RUNS (default 10) untimed runs of the same scene and frames in the same
#         process: the figure the goal is about. Node compiles wasm first with a quick baseline
#         compiler and recompiles a function optimized only once it has run hot for a while;
#         code that runs in a few frames of a scene (an event, a state change) takes several
#         runs to get there. Ten runs are 13,200 frames, under four minutes of play at 60 a second.
#         The figures are the medians over the rounds: a p99 of 1,200 frames is the 12th
#         slowest, which one stray stall of the machine moves.
#   cold  the first run of a fresh process, mostly on the baseline code and recompiling meanwhile.
# Pin it (taskset -c 10-12 ...), to two cores or more where there are: node compiles and
# collects on threads of its own, which on a single core stall the frame they land in; natively
# the program has one thread either way.
set -euo pipefail
native="${1:?usage: frame_ratio.sh NATIVE_BUILD WEB_BUILD [SCENE...]}"
web="${2:?usage: frame_ratio.sh NATIVE_BUILD WEB_BUILD [SCENE...]}"
shift 2
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(menu demo level0 lab_ragdoll_drop)
warm="${WARM_RUNS:-10}"
rounds="${ROUNDS:-3}"
assets="$(cd "$(dirname "$0")/../.." && pwd)/assets"
# argv: the label, then the native and the node figures (JSON lines) of each round in turn.
ratio='import json, statistics, sys
runs = [json.loads(a) for a in sys.argv[2:]]
def med(side, key): return statistics.median(r[key] for r in runs[side::2])
n50, n99, w50, w99 = med(0, "p50_us"), med(0, "p99_us"), med(1, "p50_us"), med(1, "p99_us")
print("%-18s %-4s native p50 %6.1f us p99 %6.1f us | node p50 %6.1f us p99 %6.1f us | ratio p50 %.2f p99 %.2f"
      % (runs[0]["scene"], sys.argv[1], n50, n99, w50, w99, w50 / n50, w99 / n99))'
# Prints the native and the node figures of one round: SCENE WARM_RUNS.
round() {
  local a b
  a=$(mktemp -d); b=$(mktemp -d)
  "$native/bench/ragflip_frame_times" "$assets" "$a" "$1" 120 1200 "$2"
  node --no-experimental-fetch "$web/ragflip_frame_times.js" "$assets" "$b" "$1" 120 1200 "$2"
  rm -rf "$a" "$b"
}
for scene in "${scenes[@]}"; do
  figures=()
  for _ in $(seq "$rounds"); do mapfile -t -O "${#figures[@]}" figures < <(round "$scene" "$warm"); done
  python3 -c "$ratio" warm "${figures[@]}"
  mapfile -t figures < <(round "$scene" 0)
  python3 -c "$ratio" cold "${figures[@]}"
done
