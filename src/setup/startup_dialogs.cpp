#include "setup/startup_dialogs.h"

namespace kori::setup {

void checkMemory() {}
void ownCallDialog() {}
void sentNumberDialog() {}
void soundDialog() {}

}  // namespace kori::setup
