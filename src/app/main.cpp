// zt-kori: contest logger and CW keyer.
#include <cstdio>
#include <exception>

#include "app/main_loop.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/signals.h"

int main() {
  kori::platform::LinuxPlatform platform;
  if (int error = platform.start()) {
    platform.shutdown();
    std::fprintf(stderr, "zt-kori: cannot open the terminal (error %d)\n", error);
    return 1;
  }
  kori::platform::install(&platform);
  kori::base::ProgramExit exit;
  try {
    exit = kori::app::runProgram();
  } catch (const kori::platform::SignalExit& signal) {
    platform.shutdown();
    kori::platform::signals::dieBy(signal.signalNumber);
  } catch (const std::exception& error) {
    platform.shutdown();
    std::fprintf(stderr, "zt-kori: %s\n", error.what());
    return 1;
  }
  platform.shutdown();
  if (!exit.report.empty()) std::fprintf(stderr, "%s\n", exit.report.c_str());
  return exit.code;
}
