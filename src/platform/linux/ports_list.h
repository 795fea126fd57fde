// Ports.lst: which device each keying port choice drives.
//
// One line per port: the port name (COM1..COM4, LPT1, LPT2, any case), white
// space, and the target:
//   COM1 /dev/ttyUSB0        a device path (absolute)
//   LPT1 none                key nothing
//   COM2 trace:keying.trace  record the key line into a file of the working
//                            folder (a plain name, no '/')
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

struct PortMapping {
  std::array<PortTarget, kPortChoices> targets;  // index = choice - 1
  std::vector<std::string> notes;                // lines naming no port: "Ports.lst line 4 ignored"
};

// COM1..COM4 = /dev/ttyS0..3, LPT1/LPT2 = /dev/parport0..1.
PortMapping defaultPortMapping();

// The defaults with the lines of a Ports.lst applied; any bytes are accepted.
PortMapping parsePortsList(std::string_view text);

// How a target reads in the dialog: "/dev/ttyUSB0", "none", "trace:keying.trace".
std::string targetText(const PortTarget& target);

// A trace file name stays in the working folder: not empty, no '/', not . or ..
bool isPlainFileName(std::string_view name);

// Whether the last component of a path names one of the program's own files
// in its working folder, in any case, which a trace must never write over:
// a log (NAME.log), a backup (.bak, the dated NAME.bak-YYYYMMDD-HHMM), a
// temporary file (.tmp), an export (.cbr, .adi, and their .bak), DXCC.lst,
// Texts.lst, ZT_KORI.ini, Ports.lst, MASTER.SCP, Station.lst and the lock
// ZT_KORI.lock.
bool isOwnFileName(std::string_view path);

}  // namespace kori::platform
