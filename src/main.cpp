// zt-kori: contest logger and CW keyer.
#include <csignal>
#include <cstdio>

#include "platform/linux/linux_platform.h"
#include "state/main_loop.h"

int main() {
  kori::platform::LinuxPlatform platform;
  if (int error = platform.start()) {
    std::fprintf(stderr, "zt-kori: cannot open the terminal (error %d)\n", error);
    return 1;
  }
  kori::platform::install(&platform);
  kori::state::ProgramExit exit;
  try {
    exit = kori::state::runProgram();
  } catch (const kori::platform::SignalExit& signal) {
    platform.shutdown();
    std::signal(signal.signalNumber, SIG_DFL);
    std::raise(signal.signalNumber);
    return 128 + signal.signalNumber;
  }
  platform.shutdown();
  if (!exit.report.empty()) std::fprintf(stderr, "%s\n", exit.report.c_str());
  return exit.code;
}
