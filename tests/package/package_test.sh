#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package from a Release configuration of its own, unpacks
# it into a temporary folder (never installs it) and checks what it holds:
# the files, the programs running from there, the dependencies found from the
# shared libraries, and no lintian error.
# Usage: package_test.sh SOURCE_DIR BUILD_DIR C_COMPILER CXX_COMPILER VERSION
set -euo pipefail
source_dir=$1 build_dir=$2 c_compiler=$3 cxx_compiler=$4 version=$5

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

cmake -S "$source_dir" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_C_COMPILER="$c_compiler" -DCMAKE_CXX_COMPILER="$cxx_compiler" \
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
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
  "$root/tree/usr/share/doc/zt-kori/copyright" || fail "copyright is not machine-readable"

# The programs run from the unpacked tree, without a terminal.
output=$("$root/tree/usr/bin/zt-kori" --version </dev/null) || fail "zt-kori --version failed"
[ "$output" = "zt-kori $version" ] || fail "zt-kori --version printed '$output'"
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

lintian_output=$(lintian --tag-display-limit 0 "$package" 2>/dev/null || true)
if grep -q '^E:' <<<"$lintian_output"; then
  fail "lintian errors:"$'\n'"$lintian_output"
fi
echo "package $(basename "$package") ok"
