// SPDX-License-Identifier: GPL-3.0-or-later
// The log file and the path by which a QSO enters it (layout in log_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_string.h"
#include "contest/rules.h"
#include "log/qso_store.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "scoring/score.h"

namespace kori::log {

// The fields of one QSO as they are logged, with its tour.
struct QsoFields {
  ShortString<11> date;  // MMM.DD.YYYY
  ShortString<3> band = contest::kBandText;
  ShortString<2> mode = contest::kModeText;
  ShortString<5> time;  // HH:MM
  ShortString<12> call;
  ShortString<4> sent;
  ShortString<4> rcvd;
  std::uint8_t tour = 1;  // 1..7
};

// A logged QSO: its 74-character line and its record.
struct LoggedQso {
  ShortString<80> line;
  QsoRecord record;
  bool dupe = false;
};

// The steps of logging one QSO, shared by a commit, the replay, the rewrite
// and the export's rescoring: pads the fields, counts the QSO in its tour
// and at its logged minute (the rate), checks and records the dupe, scores
// it against the entity list and own station, and builds its line and
// record. Changes only the fields and the score; writes nothing.
// REQUIRES: 1 <= fields.tour <= 7.
LoggedQso logQsoSteps(QsoFields& fields, scoring::Score& score,
                      const scoring::EntityTable& entities, const scoring::OwnStation& own);

// A UTC date as MMM.DD.YYYY (sets yearText) and a time as HH:MM:SS.
ShortString<11> dateTextOf(const platform::CivilTime& time);
ShortString<8> timeTextOf(const platform::CivilTime& time);
// The same of the clock now.
ShortString<11> currentDateText();
ShortString<8> currentTimeText();

// logBaseName + ".log", or the one name that differs from it in case alone
// (platform::resolveName).
std::string logFileName();

// The log while a header, QSO lines or the score table are written; closed
// between QSOs.
extern platform::OutputFile logFile;

// Where the log's rewrites go: the log, or the file of the user's own that
// it links to; any other link is a fatal error.
platform::RewriteTarget logRewriteTarget();

// Makes logFile a new file at path (OutputFile::create) with the given
// permission bits and writes the 9 header lines. Tests nothing: a failure
// sticks in logFile and shows at the caller's next write or at closeLog.
void writeLogHeader(const std::string& path, unsigned permissions = 0644);
// Writes one line and CR LF to logFile; a failure is a fatal I/O error.
void writeLogLine(std::string_view line);
// Syncs and closes logFile; a failure, or one left by a write, is fatal.
void closeLog();
// Renames a finished, closed rewrite of the log over path (the log's
// rewrite target) and syncs its folder; the log's name never points at a
// half-written file. Failures are fatal.
void replaceLogWith(const std::string& rewrittenPath, const std::string& path);

// Logs a QSO of the running contest into the open log: its steps on the live
// score, its record stored while the store has room, its line written. The
// fields are left padded.
LoggedQso logQso(QsoFields& fields);

// What a commit did: a log that could not be opened logs nothing.
struct CommitResult {
  int openError = 0;         // errno of the failed open, 0 = committed
  bool tourChanged = false;  // the QSO's time moved the contest to another tour
  std::string openProblem;   // what is wrong with the log, in words, when it did not open
};

// Commits the QSO in hand (callField, rcvdField, sentNumberText, qsoTimeText,
// dated by loggedAt, the moment qsoTimeText was taken, so that a QSO logged
// across midnight keeps the date of its time): appended, synced and stored
// before it returns, the entry texts left padded in place. The QSO counts in
// the tour of its own time, which becomes the contest's tour.
CommitResult commitQso(const platform::CivilTime& loggedAt);
// Appends the running contest's score table on quitting.
void writeLogTrailer();

}  // namespace kori::log
