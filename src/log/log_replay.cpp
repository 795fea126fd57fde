#include "log/log_replay.h"

namespace kori::log {

void loadLog() {}

}  // namespace kori::log
