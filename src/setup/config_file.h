// The settings file ZT_KORI.ini and the quit dialog.
#pragma once

namespace kori::setup {

void readConfigFile();
void writeConfigFile();
// Returns only when the operator does not confirm.
void quitDialog();

}  // namespace kori::setup
