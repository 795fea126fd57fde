// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO entry fields with their cursor, the clock of the main screen with
// the tour tracking, and the stepping of the sent serial number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "console/line_field.h"

namespace kori::ui {

enum class EntryCommand { Home, Left, Right, End, Del };

// Applies one editing key (Backspace, Esc, '0'..'9', '/', '?', 'A'..'Z') to
// the active field; the call field then runs the partial-call check.
void editEntryKey(char key);
void editEntryKey(EntryCommand command);
// Entry field 1 (callField) or 2 (rcvdField) with the entry cursor, as a line
// field; a callsign may hold callLimit characters.
console::LineField entryField(std::uint8_t number, std::size_t callLimit);
// Stores a field's text; the call field then runs the partial-call check.
void storeEntryText(std::uint8_t number, std::string_view text);
// Makes field 1 (callField) or 2 (rcvdField) active, the cursor behind its text.
void enterField(std::uint8_t number);
// Switches the active field; the cursor goes behind the new field's text.
void toggleField();
// Redraws the active field and places the cursor in it.
void redrawActiveField();
// The number field in its place, in colour; the cursor moves with it.
void drawRcvdField(int colour);
// Redraws changed clock digits, follows the tour, then redrawActiveField.
void updateClock();
// After a tour change: the tour panels unless the help covers them.
void refreshTourPanels();
// step is +1, -1 or 0; rebuilds sentNumberText and shows it.
void stepSentNumber(int step);
// sentNumber from the digits of sentNumberText, stepped by +1.
void recomputeSentNumber();

}  // namespace kori::ui
