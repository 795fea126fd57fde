// SPDX-License-Identifier: GPL-3.0-or-later
// The running program's known calls, read at start-up with a one-line note
// when MASTER.SCP had lines that hold no callsign or could not be read.
#pragma once

#include <string>

#include "scoring/known_calls.h"

namespace kori::ui {

// Reads MASTER.SCP into the running program's known calls. Without the file
// nothing is shown; the note waits for no key and stays until the main
// screen is drawn.
void loadKnownCalls();

// The note for a read, or empty when there is nothing to tell.
std::string knownCallsNote(const scoring::KnownCallsRead& read, std::size_t calls);

}  // namespace kori::ui
