// SPDX-License-Identifier: GPL-3.0-or-later
// Drives KeyLinePorts from the command line, for tests that run it under the
// fake device library. Works in the current folder (its Ports.lst) and
// prints one line per command:
//   describe:N   "describe <target>|<available 0/1>|<reason>"
//   open:N       "open <initial value, hex>"
//   values       "values <idle> <PTT> <key-down>", the register values, hex
//   line:STATE   (nothing) idle, ptt or key
//   write:HEX    (nothing) a register value as it is
//   close        (nothing)
//   notice       "notice <text>"
//   signal-idle  calls the fatal-signal path from a real signal handler
//   vanish       ends at once, closing nothing, as a killed program does
// --console MAJOR:MINOR before the commands counts that device as a console.
#include <sys/sysmacros.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/linux/key_lines/key_line_ports.h"

namespace {

void idleOnSignal(int) { kori::platform::KeyLinePorts::idleFromSignalHandler(); }

int runCommand(kori::platform::KeyLinePorts& ports, const std::string& command) {
  std::size_t colon = command.find(':');
  std::string name = command.substr(0, colon);
  std::string argument = colon == std::string::npos ? "" : command.substr(colon + 1);
  if (name == "describe") {
    kori::platform::PortDescription description = ports.describe(std::atoi(argument.c_str()));
    std::printf("describe %s|%d|%s\n", description.target.c_str(), description.available ? 1 : 0,
                description.reason.c_str());
  } else if (name == "open") {
    std::printf("open %02X\n", ports.open(std::atoi(argument.c_str())));
  } else if (name == "values") {
    const kori::platform::LineValues& values = ports.lineValues();
    std::printf("values %02X %02X %02X\n", values.idle, values.ptt, values.keyDown);
  } else if (name == "line") {
    using kori::platform::LineState;
    if (argument != "idle" && argument != "ptt" && argument != "key") {
      std::fprintf(stderr, "key_line_probe: unknown line state %s\n", argument.c_str());
      return 2;
    }
    ports.setLine(argument == "idle"  ? LineState::Idle
                  : argument == "ptt" ? LineState::Ptt
                                      : LineState::KeyDown);
  } else if (name == "write") {
    ports.write(static_cast<std::uint8_t>(std::strtoul(argument.c_str(), nullptr, 16)));
  } else if (name == "close") {
    ports.close();
  } else if (name == "notice") {
    std::printf("notice %s\n", ports.takeNotice().text().c_str());
  } else if (name == "signal-idle") {
    std::signal(SIGUSR1, idleOnSignal);
    std::raise(SIGUSR1);
  } else if (name == "vanish") {
    std::fflush(stdout);
    std::_Exit(0);
  } else {
    std::fprintf(stderr, "key_line_probe: unknown command %s\n", command.c_str());
    return 2;
  }
  std::fflush(stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  kori::platform::KeyLinePorts ports;
  ports.loadMapping();
  int i = 1;
  for (; i + 1 < argc && std::string(argv[i]) == "--console"; i += 2) {
    unsigned major = 0, minor = 0;
    if (std::sscanf(argv[i + 1], "%u:%u", &major, &minor) != 2) return 2;
    ports.addConsoleDevices({makedev(major, minor)});
  }
  for (; i < argc; ++i) {
    if (int status = runCommand(ports, argv[i])) return status;
  }
  return 0;
}
