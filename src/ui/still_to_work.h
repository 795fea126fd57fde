// SPDX-License-Identifier: GPL-3.0-or-later
// The stations worked in earlier tours and not yet in this one, in the
// partial-call grid while the call field is empty: the likeliest QSOs of the tour.
#pragma once

namespace kori::ui {

// Alt+N: the list on or off (kept with the settings).
void toggleStillToWork();

// For an empty call field: while the list is on, its first 30 stations in the
// grid's cells, most recently logged first, and "Still to work: 37" on row 13;
// while it is off, row 13 blank and the grid left as it is.
void showStillToWork();

}  // namespace kori::ui
