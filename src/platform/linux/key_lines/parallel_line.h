// SPDX-License-Identifier: GPL-3.0-or-later
// A parallel port (ppdev, /dev/parportN) as key line: the control
// register's low nibble, idle 8, PTT D, key-down 5.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/key_lines/key_line_device.h"

namespace kori::platform {

// Takes the port exclusively, claims it and writes the idle value at once
// (the claim itself raises INIT, pin 16, the PTT line). The initial value is
// read back with PPRCONTROL, whose high nibble reads 0.
OpenedLine openParallelLine(const std::string& path, const std::vector<std::uint64_t>& consoles);

}  // namespace kori::platform
