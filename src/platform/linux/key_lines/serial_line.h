// SPDX-License-Identifier: GPL-3.0-or-later
// A serial port as key line: DTR keys, RTS is the PTT line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/key_lines/key_line_device.h"

namespace kori::platform {

// Opens the tty with both lines idle at once; refuses consoles and anything
// that is not a serial port before opening it.
OpenedLine openSerialLine(const std::string& path, const std::vector<std::uint64_t>& consoles);

}  // namespace kori::platform
