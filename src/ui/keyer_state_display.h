// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyer is doing, on row 1 of the main screen: the speed and the
// sidetone's state.
#pragma once

#include <cstdint>
#include <string>

namespace kori::ui {

// "28 WPM 43 ms": words per minute (a word is 50 dots, so 1200 over the dot
// in ms, rounded) and the dot length set; with half-baud the plain text's
// speed follows a slash, "40/60 WPM 30 ms".
std::string keyerSpeedText(std::uint16_t dotLength, bool halfBaud);
// Draws the speed from column 41 of row 1 and "SOUND" or "MUTE" ending at
// column 63, before the title box; the window, colours and cursor in use
// stay as they were.
void showKeyerState();
// Ctrl+S: the sidetone on or off, on a keyer with a sidetone of its own too,
// and its state shown.
void switchSidetone();

}  // namespace kori::ui
