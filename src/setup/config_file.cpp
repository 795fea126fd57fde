#include "setup/config_file.h"

namespace kori::setup {

void readConfigFile() {}
void writeConfigFile() {}
void quitDialog() {}

}  // namespace kori::setup
