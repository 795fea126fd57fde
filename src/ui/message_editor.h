// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen editor of the 14 stored messages, saved to Texts.lst.
#pragma once

namespace kori::ui {

// Edits messageTexts on the right-hand panel, line by line, and writes
// Texts.lst when finished with Enter, Esc or Alt+T. Alt+X ends the program at
// once with code 0 and writes nothing.
void editMessages();

}  // namespace kori::ui
