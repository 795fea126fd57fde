// Start-up: the log of this callsign is backed up and replayed into a new log.
#pragma once

#include <string_view>

#include "base/short_string.h"

namespace kori::log {

// The old log becomes logBaseName.bak and logBaseName.log gets a fresh header
// with every QSO line of the old log, rescored; the counters, totals, dupe
// table, store, tour and sent number follow the replayed QSOs. The log's name
// holds a complete log throughout (log_format.h).
void loadLog();

// Whether a line of a log, cut to 80 characters as the replay reads it, is
// one the replay logs: longer than 55 characters, with a ':', without "SCORE".
bool isReplayedLine(std::string_view text);
// Replays one such line as loadLog does: fills the QSO in hand, the tour and
// lastCall from it and logs it with logQso into the open log.
void replayLine(std::string_view text);

// The file name base of a callsign: '/' and every byte that has no place in a
// file name (control characters, DEL) become '-'.
ShortString<12> logBaseNameFor(std::string_view callsign);

}  // namespace kori::log
