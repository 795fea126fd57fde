// SPDX-License-Identifier: GPL-3.0-or-later
// The trace key line: every line change recorded into a file of the working
// folder instead of a device (format in trace_format.h).
#pragma once

#include <string>

#include "platform/linux/key_lines/key_line_device.h"
#include "platform/linux/key_lines/ports_list.h"

namespace kori::platform {

// Empty when the trace file can be created or truncated; otherwise why not.
std::string traceProblem(const std::string& name);

// Creates or truncates the file, never through a symbolic link, and writes
// the idle line. The port type names the states of the values written.
OpenedLine openTraceLine(const std::string& name, PortType type);

}  // namespace kori::platform
