#!/usr/bin/env bash
# The headless frame under node against the native headless frame, same scenes, same run.
#
#   frame_ratio.sh NATIVE_BUILD WEB_BUILD [SCENE...]
set -euo pipefail
native="${1:?usage: frame_ratio.sh NATIVE_BUILD WEB_BUILD [SCENE...]}"
web="${2:?usage: frame_ratio.sh NATIVE_BUILD WEB_BUILD [SCENE...]}"
shift 2
scenes=("$@")
[ ${#scenes[@]} -gt 0 ] || scenes=(menu demo level0 lab_ragdoll_drop)
assets="$(cd "$(dirname "$0")/../.." && pwd)/assets"
for scene in "${scenes[@]}"; do
  a=$(mktemp -d); b=$(mktemp -d)
  n=$("$native/bench/ragflip_frame_times" "$assets" "$a" "$scene" 120 1200)
  w=$(node --no-experimental-fetch "$web/ragflip_frame_times.js" "$assets" "$b" "$scene" 120 1200)
  rm -rf "$a" "$b"
  python3 -c 'import json,sys; n=json.loads(sys.argv[1]); w=json.loads(sys.argv[2]); print("%-18s native p50 %7.1f us p99 %7.1f us | node p50 %7.1f us p99 %7.1f us | ratio p50 %.2f p99 %.2f" % (n["scene"], n["p50_us"], n["p99_us"], w["p50_us"], w["p99_us"], w["p50_us"]/n["p50_us"], w["p99_us"]/n["p99_us"]))' "$n" "$w"
done
