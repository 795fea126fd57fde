// SPDX-License-Identifier: GPL-3.0-or-later
// Drawing and input primitives every screen is built from.
#pragma once

#include <cstdint>

#include "base/short_string.h"

namespace kori::console {

// Sets the window (screen columns and rows), its colours, and clears it; the
// window stays active for the writes that follow.
void openPanel(int x1, int y1, int x2, int y2, int background, int foreground);
// The whole screen black with light grey text; before every end and by the title.
void resetScreen();
// Box frames at window-relative positions in the given foreground colour; the
// inside is not cleared.
void drawFrame(int x1, int y1, int x2, int y2, int color);
void drawDoubleFrame(int x1, int y1, int x2, int y2, int color);
// Lets the operator edit text in the active one-line window; returns on Enter
// with a non-empty text. Alt+X ends the program. REQUIRES: 1 <= maxLen <= 12.
void editLine(ShortString<12>& text, int maxLen, bool lettersAllowed);
// Two 150 ms beeps of 600 Hz, whatever the sound switch says.
void doubleBeep();

}  // namespace kori::console
