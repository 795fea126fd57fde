// SPDX-License-Identifier: GPL-3.0-or-later
// The hour as a table and a chart, over the middle of the main screen.
#pragma once

namespace kori::ui {

// Alt+S: per tour the QSOs, points, multipliers and dupes, the best
// 10-minute rate and the rates of the last 10 and 60 minutes, and the QSOs of
// every minute of the hour as bars, over rows 6..24, columns 2..79. Any key
// closes it and gives the screen back as it was.
void showStatistics();

}  // namespace kori::ui
