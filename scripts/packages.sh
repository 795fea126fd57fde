# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the system packages the build and the tests need, when missing.
# As root it installs them; otherwise it prints the command and stops.
ZT_PACKAGES=(cmake ninja-build g++ clang libclang-rt-14-dev pkg-config libncurses-dev
  libasound2-dev libvterm-dev libgtest-dev libgmock-dev tmux
  dpkg-dev lintian man-db libhamlib-dev libhamlib-utils cwdaemon strace)

zt_ensure_packages() {
  local missing=()
  for package in "${ZT_PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
      missing+=("$package")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages. Install them with:" >&2
    echo "  sudo apt-get install -y ${missing[*]}" >&2
    exit 1
  fi
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y "${missing[@]}"
}
