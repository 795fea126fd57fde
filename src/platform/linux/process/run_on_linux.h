// SPDX-License-Identifier: GPL-3.0-or-later
// The programs' entry on Linux: the terminal, the devices and the signals set
// up around a program, and put back however it ends.
#pragma once

#include "base/program_exit.h"

namespace kori::platform {

// Starts the guardian (guardian.h), then in its child opens the terminal,
// installs the Linux platform and runs program. Every end
// restores the terminal, puts the key line idle and the tone off; a program
// exit's report is printed on standard error after that. A SIGTERM or SIGHUP
// ends the process by that signal once the terminal is restored. Returns the
// exit code.
int runOnLinux(base::ProgramExit (*program)());

}  // namespace kori::platform
