#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Fails when a file includes a header of a layer it may not see, or when a
# file outside platform/ includes an operating-system or terminal header.
# The linker catches calls that climb (zt_layer_check_*); this catches the
# includes, constants and inline code that no linker sees.
set -uo pipefail
cd "$(dirname "$0")/../../src"

# What each layer may include, itself included.
declare -A allowed=(
  [base]="base"
  [platform]="base platform"
  [console]="base platform console"
  [contest]="base platform contest"
  [scoring]="base platform contest scoring"
  [log]="base platform contest scoring log"
  [cw]="base platform contest cw"
  [ui]="base platform console contest scoring log cw ui"
  [app]="base platform console contest scoring log cw ui app"
)
system_headers='unistd|fcntl|sys/|curses|ncurses|term\.h|termios|alsa/|linux/|poll|signal|langinfo|grp|pwd|dlfcn|pthread|time\.h'

failures=0
for layer in "${!allowed[@]}"; do
  [ -d "$layer" ] || continue
  while IFS= read -r file; do
    while IFS= read -r included; do
      top=${included%%/*}
      [ -d "$top" ] || continue  # a header of the tests or a library
      if [[ " ${allowed[$layer]} " != *" $top "* ]]; then
        echo "$file includes $included: $layer may not see $top"
        failures=$((failures + 1))
      fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
    # The programs' main may reach the Linux platform through its own header.
    if [ "$layer" != platform ] && grep -Eq "^#include <($system_headers)" "$file"; then
      echo "$file includes an operating-system header outside platform/"
      failures=$((failures + 1))
    fi
  done < <(find "$layer" -name '*.h' -o -name '*.cpp' | sort)
done

# Only the Linux platform and the programs' entry may name the Linux platform.
while IFS= read -r file; do
  case "$file" in
    platform/*) ;;
    *) echo "$file includes the Linux platform"; failures=$((failures + 1)) ;;
  esac
done < <(grep -rl '^#include "platform/linux/' --include='*.h' --include='*.cpp' . | sed 's|^\./||' |
         grep -v '^app/main\.cpp$' | sort)

if [ "$failures" -ne 0 ]; then
  echo "layers: $failures include(s) out of place"
  exit 1
fi
echo "layers: every include points down"
