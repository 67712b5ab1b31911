#!/usr/bin/env bash
# Runs every fuzz target of a RAGFLIP_FUZZ build at once, each for SECONDS, and sums up.
#   run.sh BUILD_DIR SECONDS [TARGET...]
# Each target works in BUILD_DIR/fuzz/work/NAME: corpus/ (what the fuzzer keeps, carried over to
# the next run), seeds/ (copied fresh from the folders the build lists), findings/ (crashes,
# leaks, timeouts) and log. FUZZ_KEEP_GOING=1 goes on after a finding (libFuzzer's fork mode),
# to count findings over a long run instead of stopping at the first. FUZZ_TIMEOUT is the
# seconds one input may take before it counts as a hang (default 10).
# RAGFLIP_FUZZ_IGNORE_NUMBER_OVERFLOW=1 takes a number beyond a double's range as a refusal,
# to look past that one known fault of the JSON reading while it is open.
# Exit status 1 when any target has a finding.
set -euo pipefail

build=$(cd "$1" && pwd)
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
manifest=$build/fuzz/targets.txt
[ -f "$manifest" ] || { echo "run.sh: no $manifest (configure with -DRAGFLIP_FUZZ=ON)" >&2; exit 2; }
timeout=${FUZZ_TIMEOUT:-10}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

pids=()
names=()
while read -r name exe seeds; do
  if [ $# -gt 0 ] && [[ " $* " != *" $name "* ]]; then continue; fi
  work=$build/fuzz/work/$name
  rm -rf "$work/seeds" "$work"/ragflip-fuzz-*
  # A finding of an earlier run is kept aside, not counted again.
  if [ -n "$(ls -A "$work/findings" 2>/dev/null)" ]; then mv "$work/findings" "$work/findings.$(date +%s)"; fi
  mkdir -p "$work/corpus" "$work/seeds" "$work/findings"
  for s in $seeds; do
    if [ -d "$s" ]; then find "$s" -type f -exec cp -t "$work/seeds" {} +; elif [ -f "$s" ]; then cp "$s" "$work/seeds"; fi
  done
  dict=$here/content.dict
  [ "$name" = script ] && dict=$here/script.dict
  args=(-max_total_time="$seconds" -timeout="$timeout" -rss_limit_mb=4096 -dict="$dict"
        -artifact_prefix="$work/findings/" -print_final_stats=1)
  [ "${FUZZ_KEEP_GOING:-0}" = 1 ] && args+=(-fork=1 -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1)
  # The harness copies the assets once per process and writes each input into the copy: on a
  # disk, rewriting a file waits for the disk (16 times slower here), so the copy goes to
  # memory when the machine has a memory file system.
  scratch=$work
  if [ -d /dev/shm ] && [ -w /dev/shm ]; then scratch=/dev/shm/ragflip-fuzz-$name.$$; mkdir -p "$scratch"; fi
  # The CPU seconds of the fuzzer and all its processes, from the shell that waited for them.
  (cd "$work" && TMPDIR=$scratch "$exe" "${args[@]}" corpus seeds >log 2>&1 || true; times >cpu) &
  pids+=($!)
  names+=("$name")
done <"$manifest"

status=0
for i in "${!pids[@]}"; do wait "${pids[$i]}" || true; done
printf '%-22s %10s %12s %12s %9s\n' target seconds cpu-seconds executions findings
for name in "${names[@]}"; do
  work=$build/fuzz/work/$name
  runs=$( (grep -ho 'stat::number_of_executed_units: *[0-9]*' "$work/log" || true) | awk '{s+=$2} END {print s+0}')
  # Fork mode prints no final stats; its last progress line has the count.
  [ "$runs" -gt 0 ] || runs=$( (grep -o '^#[0-9]*:' "$work/log" || true) | tail -1 | tr -dc 0-9)
  found=$(find "$work/findings" -type f | wc -l)
  # `times`: the shell's own line, then its children's "user system" as "XmY.ZZZs".
  cpu=$(sed -n 2p "$work/cpu" 2>/dev/null |
        awk '{t=0; for (i=1; i<=2; i++) {split($i, a, "m"); t+=a[1]*60+a[2]}; printf "%d", t}')
  printf '%-22s %10s %12s %12s %9s\n' "$name" "$seconds" "${cpu:-?}" "$runs" "$found"
  # What crashed children of a long run leave behind: their copies of the assets.
  rm -rf "$work"/ragflip-fuzz-* /dev/shm/ragflip-fuzz-"$name".$$
  [ "$found" -eq 0 ] || status=1
done
[ $status -eq 0 ] || echo "findings are in $build/fuzz/work/*/findings; see each log" >&2
exit $status
