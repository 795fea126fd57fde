// SPDX-License-Identifier: GPL-3.0-or-later
// Ports.lst: which device each keying port choice drives.
//
// One line per port: the port name (COM1..COM4, LPT1, LPT2, any case), white
// space, and the target:
//   COM1 /dev/ttyUSB0        a device path (absolute)
//   LPT1 none                key nothing
//   COM2 trace:keying.trace  record the key line into a file of the working
//                            folder (a plain name, no '/')
// and the keyers that take text:
//   COM3 winkeyer:/dev/ttyUSB0          a Winkeyer on a serial device; the
//                                       device is all after the first ':'
//   COM4 cwdaemon:127.0.0.1:6789        cwdaemon at HOST[:PORT], UDP 6789 by default
//   LPT1 rigctld:[::1]:4532             rigctld at HOST[:PORT], TCP 4532 by default
//   LPT2 hamlib:1                       a hamlib rig model in process, no device
//   COM1 hamlib:3073:/dev/ttyUSB1:19200 rts=hamlib
//                                       a rig model on DEVICE at BAUD; the device
//                                       runs from the ':' after the model to the
//                                       last ':', so names under
//                                       /dev/serial/by-path keep their ':'
// A HOST is a name or a numeric address, an IPv6 address in brackets. The
// prefixes are taken in any case. A hamlib target alone may be followed by
// `rts=hamlib` and `dtr=hamlib`, which let hamlib drive those lines; without
// them they stay off, so opening a CAT port never keys a transmitter wired to
// them. Every other target stands alone after its port.
// Blank lines and lines starting with '#' are ignored. A line that does not
// parse is ignored and noted; when it names a port, that port keys nothing
// rather than fall back to its default device. The last line for a port wins.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kori::platform {

inline constexpr int kPortChoices = 6;  // COM1..COM4, LPT1, LPT2

enum class PortType { Serial, Parallel };

// REQUIRES: 1 <= choice <= kPortChoices.
PortType portTypeOf(int choice);
const char* portNameOf(int choice);

enum class TargetKind { Device, None, Trace, Winkeyer, Cwdaemon, Rigctld, Hamlib, Unusable };

struct PortTarget {
  TargetKind kind = TargetKind::None;
  std::string path;     // Device: the device path; Trace: the file name;
                        // Winkeyer, Hamlib: the serial device (Hamlib: may be empty);
                        // Unusable: the target as written
  std::string problem;  // Unusable: why, for the dialog
  std::string host;     // Cwdaemon, Rigctld: a name or address, IPv6 without its brackets
  int port = 0;         // Cwdaemon, Rigctld: the UDP or TCP port
  int model = 0;        // Hamlib: the rig model number
  int baud = 0;         // Hamlib: the serial speed (0: the model's default)
  bool rtsHandledByHamlib = false;  // Hamlib: Ports.lst lets hamlib drive RTS
  bool dtrHandledByHamlib = false;  // Hamlib: and DTR
};

inline constexpr int kCwdaemonPort = 6789;
inline constexpr int kRigctldPort = 4532;

// Whether the target is a keyer that takes text, opened by keyer_devices.h.
bool isTextKeyer(TargetKind kind);

struct PortMapping {
  std::array<PortTarget, kPortChoices> targets;  // index = choice - 1
  std::vector<std::string> notes;                // lines naming no port: "Ports.lst line 4 ignored"
};

// COM1..COM4 = /dev/ttyS0..3, LPT1/LPT2 = /dev/parport0..1.
PortMapping defaultPortMapping();

// A target that keys nothing: as it was written, and why.
PortTarget unusableTarget(std::string written, std::string problem);

// The defaults with the lines of a Ports.lst applied; any bytes are accepted.
PortMapping parsePortsList(std::string_view text);

// How a target reads in a notice, as Ports.lst would write it: "/dev/ttyUSB0",
// "none", "trace:keying.trace", "cwdaemon:127.0.0.1:6789", "hamlib:1".
std::string targetText(const PortTarget& target);
// What the target keys through, for the dialog: the target text for a line,
// "Winkeyer on /dev/ttyUSB0", "cwdaemon at 127.0.0.1 port 6789", "hamlib
// model 1" for a keyer that takes text.
std::string keysThroughText(const PortTarget& target);

// A trace file name stays in the working folder: not empty, no '/', not . or ..
bool isPlainFileName(std::string_view name);

}  // namespace kori::platform
