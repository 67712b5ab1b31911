#!/usr/bin/env bash
# The generated-content check (tools/check_generated.sh) for tools/hero_content/gen_hero.py.
#   check_generated.sh ASSETS_DIR
exec bash "$(dirname "$0")/../check_generated.sh" tools/hero_content/gen_hero.py "$1"
