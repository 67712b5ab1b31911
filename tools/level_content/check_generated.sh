#!/usr/bin/env bash
# The generated-content check (tools/check_generated.sh) for tools/level_content/gen_levels.py.
#   check_generated.sh ASSETS_DIR
exec bash "$(dirname "$0")/../check_generated.sh" tools/level_content/gen_levels.py "$1"
