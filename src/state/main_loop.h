// The spine: the start-up sequence once, then QSO entry cycles for ever.
#pragma once

#include "state/program_exit.h"

namespace kori::state {

// Runs start-up and the endless cycle until something ends the program.
ProgramExit runProgram();
void startUp();
// One QSO entry cycle: clear, dispatch keys, commit a complete QSO.
void runQsoCycle();
// Empties the QSO in hand and redraws the entry-related panels.
void clearEntry();

}  // namespace kori::state
