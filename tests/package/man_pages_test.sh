#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages render without a single warning, carry the sections a
# command's page needs in the order of man-pages(7), and name the project's
# version.
# Usage: man_pages_test.sh MAN_DIR VERSION
set -uo pipefail
man_dir=$1 version=$2
export LC_ALL=C.UTF-8 MANPAGER=cat MANWIDTH=80
failures=0
for page in zt-kori.1 zt-kori-export.1; do
  file=$man_dir/$page
  warnings=$(man --warnings -l "$file" 2>&1 >/dev/null)
  if [ -n "$warnings" ]; then
    echo "FAIL: $page warns:"$'\n'"$warnings"
    failures=$((failures + 1))
  fi
  text=$(man -l "$file" 2>/dev/null)
  needed=(NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES "SEE ALSO")
  [ "$page" = zt-kori.1 ] && needed+=(ENVIRONMENT)
  for section in "${needed[@]}"; do
    grep -q "^$section\$" <<<"$text" || {
      echo "FAIL: $page has no $section section"
      failures=$((failures + 1))
    }
  done
  # The page's headings that man-pages(7) lists must come in its order.
  order=(NAME SYNOPSIS CONFIGURATION DESCRIPTION OPTIONS "EXIT STATUS" "RETURN VALUE" ERRORS
    ENVIRONMENT FILES VERSIONS ATTRIBUTES STANDARDS NOTES CAVEATS BUGS EXAMPLES AUTHORS
    "REPORTING BUGS" COPYRIGHT "SEE ALSO")
  headings=$(sed -n 's/^\.SH *//p' "$file" | tr -d '"')
  last=-1
  while IFS= read -r heading; do
    for i in "${!order[@]}"; do
      [ "${order[$i]}" = "$heading" ] || continue
      if ((i < last)); then
        echo "FAIL: $page has $heading after a section man-pages(7) puts after it"
        failures=$((failures + 1))
      fi
      last=$i
    done
  done <<<"$headings"
  grep -q "^\.TH .* \"zt-kori $version\"" "$file" || {
    echo "FAIL: $page does not name version $version in its .TH line"
    failures=$((failures + 1))
  }
done
exit $((failures > 0))
