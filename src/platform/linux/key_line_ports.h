// The keying ports COM1..COM4, LPT1, LPT2 and the devices they map to:
// defaults /dev/ttyS0..3 and /dev/parport0..1, overridden by Ports.lst.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace kori::platform {

class KeyLinePorts {
 public:
  // Reads the port mapping file (missing file: the defaults).
  void loadMapping(const std::string& path = "Ports.lst");
  // What a choice maps to and whether it looks available, without opening it.
  PortDescription describe(int choice) const;
  // Opens the device of the choice with its lines idle at once; returns the
  // register's initial value. An absent or refused device keys nothing.
  std::uint8_t open(int choice);
  void write(std::uint8_t value);
  // Idle, then release (parallel) and close.
  void close();
  // Non-empty once after the device was lost during the run.
  std::string takeNotice();
  // Puts the open device idle with async-signal-safe calls only; for the
  // fatal-signal handlers.
  static void idleFromSignalHandler();
};

}  // namespace kori::platform
