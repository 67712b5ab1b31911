#!/usr/bin/env bash
# Regenerates a generator's content into a temporary folder and fails on any difference from the
# assets folder: a generated file edited by hand, or a changed generator whose output was not
# written back with `make content`. A file that says it comes from the generator but is no
# longer written by it fails too.
#
#   check_generated.sh GENERATOR ASSETS_DIR     (GENERATOR as the files name it:
#                                                tools/hero_content/gen_hero.py)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
generator="$1"
assets="$2"
mark=" \"\$generated\": \"by $generator"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

python3 "$root/$generator" "$tmp" >/dev/null

status=0
while IFS= read -r rel; do
  if ! sed -n 2p "$tmp/$rel" | grep -qF "$mark"; then
    echo "$rel: the generator wrote it without its \"\$generated\" note first" >&2
    status=1
  fi
  if ! cmp -s "$tmp/$rel" "$assets/$rel"; then
    echo "$rel: differs from what $generator writes (run make content):" >&2
    diff -u "$assets/$rel" "$tmp/$rel" 2>&1 | head -20 >&2 || true
    status=1
  fi
done < <(cd "$tmp" && find . -type f | sed 's|^\./||' | sort)

while IFS= read -r rel; do
  if [ ! -f "$tmp/$rel" ]; then
    echo "$rel: says it is generated, but the generator no longer writes it" >&2
    status=1
  fi
done < <(cd "$assets" && grep -rlF --include='*.json' "$mark" . | sed 's|^\./||' | sort)

[ "$status" -eq 0 ] && echo "what $generator writes is up to date"
exit "$status"
