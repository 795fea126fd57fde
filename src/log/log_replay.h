// Start-up: the log of this callsign is backed up and replayed into a new log.
#pragma once

#include "state/short_string.h"

namespace kori::log {

void loadLog();

}  // namespace kori::log
