// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO rate on the free part of the log title row.
#pragma once

namespace kori::ui {

// Shows the rate of the running contest at the minute of the clock now:
// "10 min  NNN/h  60 min  NNN/h" at columns 25..50 of row 14.
void showRate();

}  // namespace kori::ui
