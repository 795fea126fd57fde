#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# scripts/packages.sh as a newcomer meets it: a missing package is found, an
# unprivileged user is told the command to run as root (never sudo, the
# package lists updated first), and a system without dpkg is told what to look
# for. A made-up package name stands for the missing one; nothing is installed.
# Usage: packages_test.sh SOURCE_DIR
set -uo pipefail
source_dir=$1
script=$source_dir/scripts/packages.sh
missing=zt-kori-no-such-package
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Each list names packages the other does not, and ./run's needs no test tool.
# shellcheck source=/dev/null
source "$script"
for package in "${ZT_RUN_PACKAGES[@]}"; do
  [[ " ${ZT_TEST_PACKAGES[*]} " == *" $package "* ]] && fail "$package is in both lists"
  [[ "$package" == *gtest* || "$package" == *vterm* || "$package" == clang ]] &&
    fail "./run needs the test package $package"
done

found=$(zt_missing_packages bash "$missing" coreutils)
[ "$found" = "$missing" ] || fail "missing packages found: '$found'"

# An unprivileged user: stops with the root command for the missing one only.
if nobody=$(id -u nobody 2>/dev/null) && command -v setpriv >/dev/null; then
  output=$(setpriv --reuid="$nobody" --regid="$(id -g nobody)" --clear-groups \
    bash -c 'source "$1"; zt_ensure_packages bash "$2"; echo "went on"' _ "$script" "$missing" 2>&1)
  code=$?
  [ $code -eq 1 ] || fail "an unprivileged user's check ended with $code: $output"
  grep -qx "  apt-get update && apt-get install -y $missing" <<<"$output" ||
    fail "no root command in: $output"
  grep -q sudo <<<"$output" && fail "the command asks for sudo: $output"
  grep -q "went on" <<<"$output" && fail "the check went on without the package"
else
  echo "no user nobody or no setpriv: the unprivileged case is not tried"
fi

# Nothing is missing: the check says nothing and goes on.
output=$(bash -c 'source "$1"; zt_ensure_packages bash coreutils; echo "went on"' _ "$script" 2>&1)
[ "$output" = "went on" ] || fail "installed packages gave: $output"

# No dpkg or apt-get: it names the packages to look for and goes on.
bin=$(mktemp -d)
trap 'rm -rf "$bin"' EXIT
output=$(PATH=$bin /bin/bash -c 'source "$1"; zt_ensure_packages cmake "$2"; echo "went on"' \
  _ "$script" "$missing" 2>&1)
grep -q "not a Debian-style system" <<<"$output" || fail "no word of the system: $output"
grep -q "cmake $missing" <<<"$output" || fail "the packages are not named: $output"
grep -q "went on" <<<"$output" || fail "the check stopped on another system: $output"

exit $((failures > 0))
