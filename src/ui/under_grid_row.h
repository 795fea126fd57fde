// SPDX-License-Identifier: GPL-3.0-or-later
// Row 13 under the partial-call grid: what the list in the grid holds, or the
// numbers the typed station sent before.
#pragma once

#include <string_view>

namespace kori::ui {

// Writes the text at columns 3..49 of row 13 in the colour on blue, the rest
// of the row blank.
void writeUnderGrid(std::string_view text, int colour);

// Blanks the grid's cells (rows 6..12, columns 3..49).
void clearGrid();

}  // namespace kori::ui
