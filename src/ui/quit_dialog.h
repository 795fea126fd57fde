// The quit dialog: on Y or Enter the settings, the score table and the
// submission files are written and the program ends.
#pragma once

namespace kori::ui {

// Returns only when the operator does not confirm.
void quitDialog();

}  // namespace kori::ui
