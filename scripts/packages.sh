# SPDX-License-Identifier: GPL-3.0-or-later
# The system packages the build and the tests need, by their Debian names.
# As root zt_ensure_packages installs the missing ones; otherwise it prints the
# command to run as root and stops. It knows Debian-style systems (dpkg and
# apt-get) only; elsewhere it names what to look for and goes on.

# What ./run's Release build of the programs needs.
ZT_RUN_PACKAGES=(cmake ninja-build g++ pkg-config libncurses-dev libasound2-dev libhamlib-dev)

# What ./test adds: clang with its sanitizer runtime, GoogleTest, libvterm for
# the end-to-end terminal, tmux, the package tools, the real keyer daemons,
# and strace, which sees the syncs of the real binary.
ZT_TEST_PACKAGES=(clang libclang-rt-14-dev libvterm-dev libgtest-dev libgmock-dev tmux
  dpkg-dev lintian man-db libhamlib-utils cwdaemon strace)

# Prints, one a line, each of the named packages that is not installed.
zt_missing_packages() {
  local package
  for package in "$@"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      echo "$package"
  done
}

# The command that installs the packages, as root. The package lists of a
# fresh system may be empty, so it updates them first.
zt_install_command() {
  echo "apt-get update && apt-get install -y $*"
}

# zt_ensure_packages PACKAGE...: returns when all are installed.
zt_ensure_packages() {
  if ! command -v dpkg-query >/dev/null || ! command -v apt-get >/dev/null; then
    echo "This is not a Debian-style system (no dpkg-query or apt-get), so the packages" >&2
    echo "cannot be checked. Look for your system's packages of these (Debian) names: $*" >&2
    return 0
  fi
  local missing
  mapfile -t missing < <(zt_missing_packages "$@")
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages: ${missing[*]}" >&2
    echo "Install them as root with:" >&2
    echo "  $(zt_install_command "${missing[@]}")" >&2
    echo "(./run and ./test know Debian-style systems only: the names are Debian's.)" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
