// The log file and the path by which a QSO enters it (layout in log_format.h).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "base/short_string.h"
#include "contest/rules.h"
#include "log/qso_store.h"
#include "platform/files.h"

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

// The steps of logging one QSO, shared by a commit, the replay and the
// rewrite: pads the fields, counts the QSO in its tour, checks and records the
// dupe, scores it, and builds its line and record. Writes nothing.
// REQUIRES: 1 <= fields.tour <= 7.
LoggedQso logQsoSteps(QsoFields& fields);

// Current UTC date MMM.DD.YYYY (sets yearText) and time HH:MM:SS.
ShortString<11> currentDateText();
ShortString<8> currentTimeText();

// logBaseName + ".log".
std::string logFileName();

// The log while a header, QSO lines or the score table are written; closed
// between QSOs.
extern platform::OutputFile logFile;

// Opens logFile at path, created or cut to zero length, and writes the 9
// header lines. Tests nothing: a failure sticks in logFile and shows at the
// caller's next write or at closeLog.
void writeLogHeader(const std::string& path);
// Writes one line and CR LF to logFile; a failure is a fatal I/O error.
void writeLogLine(std::string_view line);
// Syncs and closes logFile; a failure, or one left by a write, is fatal.
void closeLog();
// Renames a finished, closed rewrite of the log over logFileName() and syncs
// the folder; the log's name never points at a half-written file. Failures
// are fatal.
void replaceLogWith(const std::string& rewrittenPath);

// Logs the QSO in hand (callField, rcvdField, sentNumberText, dateText,
// qsoTimeText, currentTour) to the open log; pads the entry texts in place
// and stores its record while the store has room.
void logQso();
// Commits the entered QSO: appended, synced and stored before it returns.
void commitQso();
// Appends the score table on quitting.
void writeLogTrailer();

}  // namespace kori::log
