// SPDX-License-Identifier: GPL-3.0-or-later
// The quit dialog: on Y or Enter the score table, the submission files and
// the settings are written, in that order, and the program ends.
#pragma once

namespace kori::ui {

// Returns only when the operator does not confirm.
void quitDialog();

}  // namespace kori::ui
