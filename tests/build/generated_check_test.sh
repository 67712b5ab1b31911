#!/usr/bin/env bash
# tools/hero_content/check_generated.sh, proved on a copy of the assets folder: it passes the copy
# as it is, and fails on a hand edit of a generated file and on a stale generated file.
#
#   generated_check_test.sh CHECK_SCRIPT ASSETS_DIR
set -uo pipefail
check="$1"
assets="$2"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0

cp -r "$assets" "$tmp/clean"
bash "$check" "$tmp/clean" >/dev/null 2>&1 || { echo "FAILED: the copy as it is" >&2; failures=1; }

cp -r "$assets" "$tmp/edited"
sed -i 's/"dropVelocity": \[/"dropVelocity": [ /' "$tmp/edited/prefabs/lab_ragdoll_hero.json"
bash "$check" "$tmp/edited" >/dev/null 2>&1 && { echo "FAILED: a hand edit passed" >&2; failures=1; }

cp -r "$assets" "$tmp/stale"
cp "$tmp/stale/meshes/hero_outfit0.json" "$tmp/stale/meshes/hero_outfit99.json"
bash "$check" "$tmp/stale" >/dev/null 2>&1 && { echo "FAILED: a stale file passed" >&2; failures=1; }

[ "$failures" -eq 0 ] && echo "the generated-content check holds"
exit "$failures"
