#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The manual pages render without a single warning, carry the NAME, SYNOPSIS
# and EXIT STATUS sections, and name the project's version.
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
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS FILES "EXIT STATUS" "SEE ALSO"; do
    grep -q "^$section\$" <<<"$text" || {
      echo "FAIL: $page has no $section section"
      failures=$((failures + 1))
    }
  done
  grep -q "^\.TH .* \"zt-kori $version\"" "$file" || {
    echo "FAIL: $page does not name version $version in its .TH line"
    failures=$((failures + 1))
  }
done
exit $((failures > 0))
