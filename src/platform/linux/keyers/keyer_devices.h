// SPDX-License-Identifier: GPL-3.0-or-later
// Opening the keyers that take text, one function per kind. Each checks what
// it is handed before it opens anything (a DEVICE passes the device checks
// of device_check.h), opens, and waits at most about a second for the device
// to answer (a rig 1.5 s, after which its open goes on: KeyerOpening); on
// failure it returns no device and says why.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/keyer_device.h"
#include "platform/linux/keyers/daemon_address.h"

namespace kori::platform {

struct OpenedKeyer {
  std::unique_ptr<KeyerDevice> device;
  std::string problem;  // why there is no device, for the notice
  // rigctld: the address it was opened at (family AF_UNSPEC otherwise), for
  // whatever must reach the daemon without the device.
  DaemonAddress daemon{};
};

// A Winkeyer (host protocol version 2 or 3) on a serial device at 1200 baud.
OpenedKeyer openWinkeyer(const std::string& device, const std::vector<std::uint64_t>& consoles);

// cwdaemon at a numeric or named host and UDP port.
OpenedKeyer openCwdaemon(const std::string& host, int port);

// The rig behind rigctld (hamlib's network rig model) at host and TCP port.
OpenedKeyer openRigctld(const std::string& host, int port);

// The rig of a hamlib model, in process; device empty for a model without one
// (the dummy rig, model 1). RTS and DTR stay off unless the flags say
// otherwise, so opening a CAT port never keys a transmitter on those lines.
struct HamlibRig {
  int model = 0;
  std::string device;
  int baud = 0;
  bool rtsHandledByHamlib = false;
  bool dtrHandledByHamlib = false;
};
OpenedKeyer openHamlibRig(const HamlibRig& rig, const std::vector<std::uint64_t>& consoles);
// Whether hamlib knows the model, found out without opening anything; the
// reason when it does not.
std::string hamlibModelProblem(int model);

}  // namespace kori::platform
