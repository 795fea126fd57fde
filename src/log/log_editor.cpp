#include "log/log_editor.h"

namespace kori::log {

void editLog() {}

}  // namespace kori::log
