// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: the log of this callsign is backed up and replayed into a new log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/short_string.h"
#include "log/log_file.h"

namespace kori::log {

// What the load tells the operator while it runs; drawn above the log.
class LoadMessages {
 public:
  // No old log to replay: returns once the operator has answered, before
  // anything is written; true goes on with a fresh log, false goes back to
  // the own callsign. keptBackup names where the callsign's backup, the only
  // copy of its earlier log, is kept on going on; empty without a backup.
  virtual bool oldLogNotFound(const std::string& keptBackup) = 0;
  // The old log is being replayed.
  virtual void replayingOldLog() = 0;
  // The log is there but cannot be loaded (not readable, no plain file, too
  // large, a link a rewrite may not follow): problem says which file, why
  // and what to do. Returns once the operator has seen it; the start then
  // ends, nothing written.
  virtual void logCannotBeLoaded(const std::string& problem) { static_cast<void>(problem); }

 protected:
  ~LoadMessages() = default;
};

// The old log becomes logBaseName.bak and logBaseName.log gets a fresh header
// with every QSO line of the old log, rescored; the counters, totals, dupe
// table, store, tour, lastCall and the sent number follow the replayed QSOs.
// The log's name holds a complete log throughout (log_format.h). Returns
// false, having written nothing, when the operator went back at "not found".
// A log that is there but cannot be read, is no plain file or is too large
// ends the program (logCannotBeLoaded first) with the error number of the
// failed open or read, EINVAL for no plain file or too large, and nothing
// renamed or left behind.
bool loadLog(LoadMessages& messages);

// A name for a copy of backupPath that no start overwrites: backupPath with
// "-YYYYMMDD-HHMM" of the UTC time now, and "-2", "-3" ... when taken.
std::string keptBackupName(const std::string& backupPath);

// What each replayed line leaves to the lines after it, and to the contest
// once the replay ends.
struct ReplayCarry {
  ShortString<11> date;           // for a line without a date of its own
  ShortString<5> time;            // of the last line that held a time
  std::uint8_t tour = 1;          // of that time; 1 when its minutes are no number
  std::uint8_t previousTour = 1;  // of the last time whose minutes were a number
};

// Whether a line of a log, cut to 80 characters as the replay reads it, is
// one the replay logs: longer than 55 characters, with a ':', without "SCORE",
// or laid out as a QSO line.
bool isReplayedLine(std::string_view text);
// Reads one such line, cut to 80 characters, as the replay does: its date,
// time and tour go into the carry; returns its QSO, dated with the carried
// date, or nullopt when too little follows its time for a QSO.
std::optional<QsoFields> readReplayedLine(std::string_view text, ReplayCarry& carry);
// Reads one such line and logs its QSO with logQso into the open log;
// returns the fields as logged (padded), nullopt when it gives no QSO.
std::optional<QsoFields> replayLine(std::string_view text, ReplayCarry& carry);

// The file name base of a callsign: '/' and every byte that has no place in a
// file name (control characters, DEL) become '-'.
ShortString<12> logBaseNameFor(std::string_view callsign);

}  // namespace kori::log
