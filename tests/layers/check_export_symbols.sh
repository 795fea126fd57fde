#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The export command reads a log and writes files: it must carry no code of
# the console, the keyer or the screens.
set -euo pipefail
binary=$1
symbols=$(nm -C "$binary" | grep -E ' kori::(console|cw|ui|app)::' || true)
if [ -n "$symbols" ]; then
  echo "$binary carries $(echo "$symbols" | wc -l) symbol(s) of the console, cw, ui or app layers:"
  echo "$symbols" | head -20
  exit 1
fi
echo "export: no console, cw, ui or app symbol in $(basename "$binary")"
