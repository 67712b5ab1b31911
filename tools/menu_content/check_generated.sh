#!/usr/bin/env bash
# The generated-content check (tools/check_generated.sh) for tools/menu_content/gen_menu.py.
#   check_generated.sh ASSETS_DIR
exec bash "$(dirname "$0")/../check_generated.sh" tools/menu_content/gen_menu.py "$1"
