// Start-up: the log of this callsign is backed up and replayed into a new log.
#pragma once

#include <string_view>

#include "state/short_string.h"

namespace kori::log {

// The old log becomes logBaseName.bak and logBaseName.log gets a fresh header
// with every QSO line of the old log, rescored; the counters, totals, dupe
// table, store, tour and sent number follow the replayed QSOs. The log's name
// holds a complete log throughout (log_format.h).
void loadLog();

// The file name base of a callsign: '/' and every byte that has no place in a
// file name (control characters, DEL) become '-'.
ShortString<12> logBaseNameFor(std::string_view callsign);

}  // namespace kori::log
