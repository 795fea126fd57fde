// SPDX-License-Identifier: GPL-3.0-or-later
// The claimed score on row 14, right of the rate.
#pragma once

namespace kori::ui {

// "Score 7626" from column 53 of row 14: total points times total
// multipliers, the log's FINAL SCORE. Drawn with the multipliers' panel.
void showScore();

}  // namespace kori::ui
