// SPDX-License-Identifier: GPL-3.0-or-later
// The devices a key line must never be: the kernel's console, the
// controlling terminal and the program's own terminal. Keying a console's
// modem lines is never right, so a console is refused like an absent device.
// Compared by device number (st_rdev), never by name: names have aliases.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kori::platform {

// The names listed in /sys/class/tty/console/active ("tty0 ttyS0\n").
std::vector<std::string> parseConsoleActive(std::string_view text);

// Device numbers of every device named in /sys/class/tty/console/active,
// /dev/console (5:1), /dev/tty (5:0) and whatever character device the
// standard descriptors 0..2 are.
std::vector<std::uint64_t> consoleDeviceNumbers();

bool isConsoleDevice(std::uint64_t deviceNumber, const std::vector<std::uint64_t>& consoles);

}  // namespace kori::platform
