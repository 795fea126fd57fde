// SPDX-License-Identifier: GPL-3.0-or-later
// The title banner, the main screen and the panels redrawn as the contest goes on.
#pragma once

namespace kori::ui {

void showTitle();
void drawMainScreen();
// Function-key box 1..10 (F1..F10) or 11 (Esc).
void drawFkeyBox(int box);
void showRecentQsos();
void showResults();
void showTourMultipliers();
void showHelp();
// "Alt+H for HELP" on the bottom row, the rest of the row up to the results
// panel blank.
void showHelpHint();
void setTestLamp(bool on);
void setCwKeysHeader(bool on);

}  // namespace kori::ui
