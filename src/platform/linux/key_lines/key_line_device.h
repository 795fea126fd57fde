// SPDX-License-Identifier: GPL-3.0-or-later
// One open key line: a serial port, a parallel port or a trace file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace kori::platform {

class KeyLineDevice {
 public:
  virtual ~KeyLineDevice() = default;
  // Sets the lines to the register value; 0, or the error that lost the
  // device (the device is then closed and keys nothing more).
  virtual int write(std::uint8_t value) = 0;
  // Idle, release and close; nothing left to do after a loss.
  virtual void close() = 0;
};

// The outcome of opening a line: a device, or why there is none. A refused
// device was never written to.
struct OpenedLine {
  std::unique_ptr<KeyLineDevice> device;
  std::uint8_t initialValue = 0;   // the register value the port reads after open
  std::string problem;             // empty when device is set
  bool refusedBeforeOpen = false;  // the checks before open() said no
};

// Repeats an ioctl interrupted by a signal; 0 or the errno.
int ioctlOrError(int fd, unsigned long request, void* argument);

}  // namespace kori::platform
