// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_rewrite.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_exit.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "log/log_file.h"
#include "log/log_format.h"
#include "log/log_replay.h"
#include "log/qso_store.h"
#include "platform/files.h"
#include "scoring/score.h"

namespace kori::log {
namespace {

using contest::state;

// What the log on disk adds to the records. The k-th QSO line is record k,
// since the store fills from the start and only stops when full.
struct LogBeyondRecords {
  // The year each record's line was logged in (records keep month and day
  // only): a QSO of December stays in its year when the log is rewritten in
  // January. Empty where the line gives no year.
  std::vector<ShortString<4>> years;
  // The QSO lines past the records (logged while the store was full).
  std::vector<std::string> unrecorded;
};

// The year of a QSO line dated MMM.DD.YYYY, empty when it has none.
ShortString<4> yearOfLine(std::string_view line) {
  if (line.size() < 11 || line[6] != '.') return {};
  std::string_view year = line.substr(7, 4);
  for (char c : year)
    if (c < '0' || c > '9') return {};
  return year;
}

LogBeyondRecords readLogBeyondRecords(const std::string& path, std::size_t recorded) {
  std::vector<std::string> lines;
  LogBeyondRecords found;
  int error = platform::readLines(path, lines, nullptr, kMostLogBytes);
  if (error == ENOENT) return found;  // a log gone from the folder is written anew from the records
  if (error != 0) base::fatalIoError(error);
  for (std::string& line : lines) {
    if (!isReplayedLine(line)) continue;
    if (found.years.size() < recorded) {
      found.years.push_back(yearOfLine(line));
    } else {
      found.unrecorded.push_back(std::move(line));
    }
  }
  return found;
}

QsoFields fieldsOfRecord(const QsoRecord& record, std::string_view year) {
  std::string columns = record.str();
  columns.resize(42, ' ');
  QsoFields fields;
  fields.date = columns.substr(0, 6) + "." + std::string(year);
  fields.time = columns.substr(11, 5);
  fields.call = columns.substr(16, 12);
  fields.sent = columns.substr(28, 4);
  fields.rcvd = columns.substr(32, 4);
  fields.tour = contest::tourOfLoggedTime(fields.time);
  return fields;
}

}  // namespace

ShortString<4> rewriteLog() {
  const std::size_t recorded = state.qsoCount;
  const std::string path = logFileName();
  const LogBeyondRecords onDisk = readLogBeyondRecords(path, recorded);
  const std::vector<std::string>& unrecorded = onDisk.unrecorded;
  const platform::RewriteTarget target = logRewriteTarget();
  const std::string rewritten = platform::temporaryNameFor(target.path);

  scoring::resetScoring();  // the records stay readable until each is replaced
  writeLogHeader(rewritten, target.permissions);
  const ShortString<11> today = currentDateText();
  const ShortString<4> thisYear = today.view().substr(7, 4);

  ShortString<4> lastSent = state.sentNumberText;
  ShortString<11> lastDate = today;
  for (std::size_t i = 0; i < recorded; ++i) {
    const bool yearLogged = i < onDisk.years.size() && !onDisk.years[i].empty();
    QsoFields fields =
        fieldsOfRecord(qsoStore.records[i], (yearLogged ? onDisk.years[i] : thisYear).view());
    LoggedQso logged =
        logQsoSteps(fields, scoring::liveScore, scoring::entityTable, scoring::ownStation);
    qsoStore.records[i] = logged.record;
    state.qsoCount = static_cast<std::uint16_t>(i + 1);
    writeLogLine(logged.line);
    lastSent = fields.sent;
    lastDate = fields.date;
  }

  if (!unrecorded.empty()) {
    ReplayCarry carry;
    carry.date = lastDate;  // for a line without a date of its own
    // The next number follows the last QSO these lines log; lines that log
    // none leave the number in hand.
    ShortString<4> sentOfLines = state.sentNumberText;
    for (const std::string& line : unrecorded) {
      if (std::optional<QsoFields> fields = replayLine(line, carry)) sentOfLines = fields->sent;
    }
    lastSent = sentOfLines;
  }

  closeLog();
  replaceLogWith(rewritten, target.path);
  return lastSent;
}

}  // namespace kori::log
