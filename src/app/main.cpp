// SPDX-License-Identifier: GPL-3.0-or-later
// zt-kori: contest logger and CW keyer.
#include "app/command_line.h"
#include "app/main_loop.h"
#include "platform/linux/process/run_on_linux.h"

int main(int argc, char** argv) {
  // Arguments are commands that never touch the terminal.
  if (!kori::app::runsContestScreen(argc, argv)) return kori::app::runCommand(argc, argv);
  return kori::platform::runOnLinux(kori::app::runProgram);
}
