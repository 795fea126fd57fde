// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a key-line device looks usable, found without opening it: opening
// a serial port raises RTS, the PTT line, so only stat, access and sysfs are
// asked until the operator chooses the port.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/linux/key_lines/ports_list.h"

namespace kori::platform {

struct DeviceFacts {
  int statError = 0;  // errno of stat(), 0 = the path exists
  bool characterDevice = false;
  std::uint64_t deviceNumber = 0;  // st_rdev
  bool console = false;
  std::string deviceClass;  // sysfs class: "tty", "ppdev"; empty = cannot tell
  int accessError = 0;      // errno of access(R_OK | W_OK)
  std::string group;        // group owning the device file, empty if unknown
};

DeviceFacts examineDevice(const std::string& path, const std::vector<std::uint64_t>& consoles);

// Empty when the facts show a usable device for the port type; otherwise a
// short reason for the dialog ("missing", "no permission (join group dialout)").
std::string deviceProblem(const DeviceFacts& facts, PortType type);

// The reason an open() failed with the error, for a notice.
std::string openProblem(int error, PortType type);

}  // namespace kori::platform
