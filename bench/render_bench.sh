#!/usr/bin/env bash
# The desktop benchmarks: inside Xvfb at 1280x720 (software GL, no sound device), the frame of
# the demo scene and of each level against a bare frame (Google Benchmark; over_bare is the
# ratio from blocks of both in turn, the figure the frame goals are set in), then the whole
# program from a fresh process against a bare SDL2 + OpenGL program that opens the same window,
# clears, swaps once and exits (bench/bare/bare_frame.cpp): wall time from start to the first
# frame and exit, and peak memory, both measured the same way in the same run (median of RUNS
# runs after one warm-up).
# The bare program's window has the depth buffer the game's has; "bare, no depth" is the same
# program without one, for what that buffer costs. "bare+triangle" is the bare program drawing
# one triangle with a trivial shader as well: the floor under any frame that draws with a shader
# at all. "bare+menu states" draws with the game's own quad program in each state the menu's
# first frame draws in, over the whole window each time: the floor under the menu's first frame
# (its shaders and states, without its content).
#
#   bench/render_bench.sh [BUILD_DIR]      (default: build)
#   RUNS=N                                 rounds, one run of each program a round (default 7)
#   FILTER=REGEX                           the Google Benchmark filter (default: Desktop)
#   STAGES=1                               also each stage of the start of the bare program, the
#                                          floor and the menu: time since the launch and resident
#                                          memory, medians (bench/bare/stage_probe.c)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
runs="${RUNS:-7}"
command -v xvfb-run > /dev/null || { echo "render_bench: xvfb-run is not installed" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "render_bench: /usr/bin/time is not installed" >&2; exit 1; }
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
x() { xvfb-run -a -s "-screen 0 1280x720x24" env SDL_AUDIODRIVER=dummy "$@"; }

x "$build/bench/ragflip_bench" --benchmark_filter="${FILTER:-Desktop}"

# One X server for every program, so each one meets the same display. The programs take turns,
# one run each per round (after one warm-up run each), so that a load that comes and goes on a
# shared machine falls on all of them alike. Per program: the median wall time from its launch to
# its first frame swapped (marked by a preloaded library, bench/bare/first_swap_mark.c), to its
# exit, the CPU time it used up to its first frame (every thread: steadier than the wall time
# when others share the machine), and its median peak memory; then the ratios to the bare
# program's.
x bash -c '
  build=$1 data=$2 runs=$3
  mark="$build/bench/ragflip_first_swap_mark.so"
  median() { sort -n | awk "{ v[NR] = \$1 } END { print v[int((NR + 1) / 2)] }"; }
  game=("$build/ragflip" --screen 1280x720 --seed 1 --data-dir "$data/save")
  names=(bare "bare, no depth" bare+triangle "bare+menu states" menu demo)
  c0=("$build/bench/ragflip_bare_frame" 1280 720)
  c1=("$build/bench/ragflip_bare_frame" 1280 720 no-depth)
  c2=("$build/bench/ragflip_bare_frame" 1280 720 triangle)
  c3=("$build/bench/ragflip_bare_frame" 1280 720 menu-states)
  c4=("${game[@]}" --frames 1)
  c5=("${game[@]}" --scene demo --frames 1)
  for i in "${!names[@]}"; do
    declare -n cmd="c$i"
    "${cmd[@]}" > /dev/null 2>&1 || { echo "render_bench: ${names[$i]} failed" >&2; exit 1; }  # warm-up
    : > "$data/first$i"; : > "$data/exit$i"; : > "$data/cpu$i"; : > "$data/kb$i"
  done
  for ((r = 0; r < runs; r++)); do
    for i in "${!names[@]}"; do
      declare -n cmd="c$i"
      rm -f "$data/swap"
      sleep 0.2  # the X server done with the last client before the next one connects
      t0=$(date +%s%N)
      /usr/bin/time -o "$data/rss" -f "%M" \
        env LD_PRELOAD="$mark" RAGFLIP_FIRST_SWAP_FILE="$data/swap" "${cmd[@]}" > /dev/null 2>&1
      t1=$(date +%s%N)
      read -r swapped cpu < "$data/swap"
      echo $(( (swapped - t0) / 1000 )) >> "$data/first$i"
      echo "$cpu" >> "$data/cpu$i"
      echo $(( (t1 - t0) / 1000 )) >> "$data/exit$i"
      cat "$data/rss" >> "$data/kb$i"
    done
  done
  for i in "${!names[@]}"; do
    echo "${names[$i]// /_} $(median < "$data/first$i") $(median < "$data/exit$i") $(median < "$data/cpu$i") $(median < "$data/kb$i")"
  done > "$data/startup"
  echo "from a fresh process ($runs rounds, medians; ratios to the bare program):"
  awk "
    NR == 1 { bf = \$2; be = \$3; bc = \$4; bkb = \$5 }
    { gsub(/_/, \" \", \$1)
      printf \"  %-16s first frame %6.1f ms %5.2fx  (cpu %6.1f ms %5.2fx)   exit %6.1f ms %5.2fx   peak memory %7d KB %5.2fx\\n\",
        \$1, \$2 / 1000, \$2 / bf, \$4 / 1000, \$4 / bc, \$3 / 1000, \$3 / be, \$5, \$5 / bkb }" "$data/startup"
  /usr/bin/time -f "peak memory over 600 demo frames: %M KB" \
    "$build/ragflip" --scene demo --screen 1280x720 --frames 600 --seed 1 --data-dir "$data/save" 2>&1 |
    grep "peak memory"' _ "$build" "$data" "$runs"

[ "${STAGES:-0}" = 1 ] || exit 0
# The stages of a start, the bare program, the floor ("bare+menu states") and the menu taking
# turns: the median time since the launch and resident memory at each, and what the menu adds to
# the floor there, its resident memory split into what it made itself (heap, driver buffers) and
# the pages of files it mapped (code, fonts).
x bash -c '
  build=$1 data=$2 runs=$3
  probe="$build/bench/ragflip_stage_probe.so"
  c0=("$build/bench/ragflip_bare_frame" 1280 720)
  c1=("$build/bench/ragflip_bare_frame" 1280 720 menu-states)
  c2=("$build/ragflip" --screen 1280x720 --seed 1 --data-dir "$data/save" --frames 1)
  for ((r = 0; r < runs; r++)); do
    for i in 0 1 2; do
      declare -n cmd="c$i"
      sleep 0.2
      env LD_PRELOAD="$probe" RAGFLIP_STAGE_FILE="$data/stages$i" RAGFLIP_LAUNCH_NS="$(date +%s%N)" \
        "${cmd[@]}" > /dev/null 2>&1
    done
  done
  echo "stages of the start ($runs runs each, medians): time since the launch, resident memory"
  awk "
    { key = FILENAME \":\" \$1
      for (c = 2; c <= 6; c++) v[key, c] = v[key, c] \" \" \$c
      if (!(\$1 in seen)) { seen[\$1] = 1; order[++n] = \$1 } }
    function median(list,   x, k, i, j, y) {
      k = split(list, x, \" \")
      for (i = 2; i <= k; i++) { y = x[i]; for (j = i - 1; j >= 1 && x[j] > y; j--) x[j + 1] = x[j]; x[j + 1] = y }
      return x[int((k + 1) / 2)]
    }
    END {
      printf \"  %-8s %17s %17s %17s   %-33s\\n\", \"stage\", \"bare\", \"floor\", \"menu\", \"menu - floor: time, memory (own, files)\"
      for (i = 1; i <= n; i++) {
        s = order[i]; b = ARGV[1] \":\" s; f = ARGV[2] \":\" s; g = ARGV[3] \":\" s
        printf \"  %-8s %6.1f ms %5.1f MB %6.1f ms %5.1f MB %6.1f ms %5.1f MB   %+6.1f ms %+5.1f MB (%+5.1f, %+5.1f)\\n\", s,
          median(v[b, 2]), median(v[b, 3]) / 1024, median(v[f, 2]), median(v[f, 3]) / 1024,
          median(v[g, 2]), median(v[g, 3]) / 1024, median(v[g, 2]) - median(v[f, 2]),
          (median(v[g, 3]) - median(v[f, 3])) / 1024, (median(v[g, 5]) - median(v[f, 5])) / 1024,
          (median(v[g, 6]) - median(v[f, 6])) / 1024
      }
    }" "$data/stages0" "$data/stages1" "$data/stages2"' _ "$build" "$data" "$runs"
