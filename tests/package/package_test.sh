#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a Release configuration of its own, unpacks
# it into a temporary folder (never installs it) and checks what it holds:
# the files, the programs running from there, the dependencies found from the
# shared libraries, the hardening of the programs, and lintian without an
# error or a warning.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR VERSION
set -euo pipefail
source_dir=$1 build_dir=$2 version=$3

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# The README's commands, with the options a build tree might have cached spelt
# out; a tree left by another compiler (a cached CMAKE_CXX_COMPILER outlives
# every option) starts afresh.
if [ -f "$build_dir/CMakeCache.txt" ] &&
  ! grep -q "^CMAKE_CXX_COMPILER:.*=$(command -v c++)\$" "$build_dir/CMakeCache.txt"; then
  rm -rf "$build_dir"
fi
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_INSTALL_PREFIX=/usr -DZT_TESTS=OFF -DZT_BENCH=OFF -DZT_SANITIZE=OFF \
  -DZT_FUZZ=OFF >/dev/null
# Only what the package holds: the two programs and the compressed pages.
cmake --build "$build_dir" -j 3 --target zt-kori zt-kori-export zt_compressed_docs >/dev/null
rm -f "$build_dir"/*.deb
(cd "$build_dir" && cpack -G DEB >/dev/null)
packages=("$build_dir"/*.deb)
[ ${#packages[@]} -eq 1 ] && [ -f "${packages[0]}" ] || fail "expected one package, got ${packages[*]}"
package=${packages[0]}

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$package" "$root/tree"

# Exactly these files, nothing missing and nothing extra.
expected=(
  usr/bin/zt-kori
  usr/bin/zt-kori-export
  usr/share/doc/zt-kori/README.md.gz
  usr/share/doc/zt-kori/changelog.Debian.gz
  usr/share/doc/zt-kori/copyright
  usr/share/man/man1/zt-kori-export.1.gz
  usr/share/man/man1/zt-kori.1.gz
)
for data in "$source_dir"/data/*; do expected+=("usr/share/zt-kori/$(basename "$data")"); done
actual=$(cd "$root/tree" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
wanted=$(printf '%s\n' "${expected[@]}" | LC_ALL=C sort)
[ "$actual" = "$wanted" ] || fail "package files differ:$(diff <(echo "$wanted") <(echo "$actual"))"

for data in "$source_dir"/data/*; do
  cmp -s "$data" "$root/tree/usr/share/zt-kori/$(basename "$data")" ||
    fail "$(basename "$data") differs from the shipped data file"
done
for page in zt-kori zt-kori-export; do
  gzip -t "$root/tree/usr/share/man/man1/$page.1.gz" || fail "$page.1.gz is no gzip file"
  cmp -s <(gzip -dc "$root/tree/usr/share/man/man1/$page.1.gz") "$source_dir/man/$page.1" ||
    fail "$page.1.gz is not the page of the source tree"
done
cmp -s <(gzip -dc "$root/tree/usr/share/doc/zt-kori/README.md.gz") "$source_dir/README.md" ||
  fail "README.md.gz is not the README of the source tree"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/tree/usr/share/doc/zt-kori/copyright" || fail "copyright is not machine-readable"
grep -q '^License: GPL-3.0+$' "$root/tree/usr/share/doc/zt-kori/copyright" ||
  fail "copyright grants no GPL-3.0+ licence"

# Built as Debian builds its own: bound at once (BIND_NOW), read-only
# relocations, the stack protector, no .comment; the fortified libc calls in
# zt-kori (the export command may have no call to fortify: lintian's
# hardening-no-fortify-functions below tells an unfortified one in either).
for program in zt-kori zt-kori-export; do
  binary=$root/tree/usr/bin/$program
  readelf -d "$binary" | grep -Eq 'BIND_NOW|FLAGS.*NOW' || fail "$program is not bound now"
  readelf -lW "$binary" | grep -q GNU_RELRO || fail "$program has no RELRO segment"
  symbols=$(readelf -W --dyn-syms "$binary")
  grep -q '__stack_chk_fail@' <<<"$symbols" || fail "$program has no stack protector"
  [ "$program" = zt-kori-export ] || grep -q '__[a-z0-9_]*_chk@' <<<"$symbols" ||
    fail "$program calls no fortified function"
  ! readelf -S "$binary" | grep -q '\.comment' || fail "$program keeps its .comment section"
done

# The programs run from the unpacked tree, without a terminal.
output=$("$root/tree/usr/bin/zt-kori" --version </dev/null) || fail "zt-kori --version failed"
[[ "$output" == "zt-kori $version"$'\n'*"GPL-3.0-or-later"* ]] ||
  fail "zt-kori --version printed '$output'"
output=$("$root/tree/usr/bin/zt-kori-export" --help </dev/null) ||
  fail "zt-kori-export --help failed"
[[ "$output" == Usage:* ]] || fail "zt-kori-export --help printed '$output'"
# --init finds the data that came in the same package.
mkdir "$root/contest"
(cd "$root/contest" && env -u ZT_KORI_DATA "$root/tree/usr/bin/zt-kori" --init >/dev/null) ||
  fail "zt-kori --init failed from the unpacked tree"
for data in "$source_dir"/data/*; do
  cmp -s "$data" "$root/contest/$(basename "$data")" || fail "--init did not copy $(basename "$data")"
done

depends=$(dpkg-deb -f "$package" Depends)
[[ "$depends" == *libc6* ]] || fail "no dependencies from the shared libraries: '$depends'"
[ "$(dpkg-deb -f "$package" Version)" = "$version-1" ] || fail "package version"

# Every error and warning counts but the one a package that closes no bug
# report always has; the hardening tags are only informational, so they are
# asked for (--display-info) and count too.
lintian_output=$(lintian --display-info --fail-on none --tag-display-limit 0 "$package" 2>&1) ||
  fail "lintian did not run:"$'\n'"$lintian_output"
counted=$(grep -E '^[EW]: |^I: [^ ]+: hardening-no-' <<<"$lintian_output" |
  grep -v ': initial-upload-closes-no-bugs' || true)
[ -z "$counted" ] || fail "lintian:"$'\n'"$counted"
echo "package $(basename "$package") ok"
