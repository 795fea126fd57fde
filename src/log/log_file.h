// The log file and the path by which a QSO enters it.
#pragma once

#include <cstdint>
#include <string>

#include "log/qso_store.h"
#include "state/short_string.h"

namespace kori::log {

// The fields of one QSO as they are logged, with its tour.
struct QsoFields {
  ShortString<11> date;  // MMM.DD.YYYY
  ShortString<3> band = "3.5";
  ShortString<2> mode = "CW";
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
LoggedQso logQsoSteps(QsoFields& fields);

// Current UTC date MMM.DD.YYYY (sets yearText) and time HH:MM:SS.
ShortString<11> currentDateText();
ShortString<8> currentTimeText();

// logBaseName + ".log".
std::string logFileName();

// Logs the QSO in hand (callField, rcvdField, sentNumberText, dateText,
// qsoTimeText, currentTour) to the open log; pads the entry texts in place.
void logQso();
// Commits the entered QSO: appended, synced and stored before it returns.
void commitQso();
// Appends the score table on quitting.
void writeLogTrailer();

}  // namespace kori::log
