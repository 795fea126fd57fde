// SPDX-License-Identifier: GPL-3.0-or-later
// The spine: the start-up sequence once, then QSO entry cycles for ever.
#pragma once

#include "base/program_exit.h"

namespace kori::app {

// Runs start-up and the endless cycle until something ends the program.
base::ProgramExit runProgram();
// One QSO entry cycle: clear, dispatch keys, commit a complete QSO.
void runQsoCycle();
// Empties the QSO in hand and redraws the entry-related panels.
void clearEntry();

}  // namespace kori::app
