// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/run_on_linux.h"

#include <cstdio>
#include <exception>

#include "platform/linux/linux_platform.h"
#include "platform/linux/process/guardian.h"
#include "platform/linux/process/signals.h"

namespace kori::platform {

int runOnLinux(base::ProgramExit (*program)()) {
  // Before anything is opened: the guardian holds only what it is handed.
  startGuardian();
  LinuxPlatform platform;
  if (platform.start() != 0) {
    platform.shutdown();
    std::fprintf(stderr, "zt-kori: %s\n", platform.startProblem().c_str());
    return 1;
  }
  install(&platform);
  base::ProgramExit exit;
  try {
    exit = program();
  } catch (const SignalExit& signal) {
    platform.shutdown();
    signals::dieBy(signal.signalNumber);
  } catch (const std::exception& error) {
    platform.shutdown();
    std::fprintf(stderr, "zt-kori: %s\n", error.what());
    return 1;
  }
  platform.shutdown();
  if (!exit.output.empty()) std::printf("%s\n", exit.output.c_str());
  std::fflush(stdout);
  if (!exit.report.empty()) std::fprintf(stderr, "%s\n", exit.report.c_str());
  return exit.code;
}

}  // namespace kori::platform
