// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_file.h"

#include <optional>
#include <string>

#include "base/program_exit.h"
#include "base/text.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "log/log_format.h"
#include "log/logged_time.h"
#include "platform/platform.h"
#include "scoring/dupe_table.h"

namespace kori::log {

using contest::state;

platform::OutputFile logFile;

namespace {

const std::string kRule78(78, '-');
const std::string kRule32(32, '-');

// A failed write of the file at path ends the program, the file and what
// is wrong named.
void failIfError(int error, const std::string& path) {
  if (error != 0)
    base::fatalFileError(error, platform::fileProblemText(path, error, platform::FileUse::Write));
}

// A log left open by an earlier end (a fatal error thrown mid-write) is let go.
void letGoOfOpenLog() {
  if (logFile.isOpen()) logFile.syncAndClose();
}

int openLogForAppending(const std::string& path) {
  letGoOfOpenLog();
  return logFile.open(path, false);
}

// Received numbers are logged with three digits at least: 5 -> 005, 5A -> 05A.
void zeroFillReceived(ShortString<4>& rcvd) {
  if (rcvd.empty() || !base::isDigit(rcvd[0])) return;
  while (rcvd.size() < 3) rcvd.insert(0, '0');
}

// The score table is gathered and appended in one write, so a kill leaves
// the log with all of it or none.
void addTrailerLine(std::string& trailer, std::string_view line) {
  trailer.append(line).append("\r\n");
}

void tourRow(std::string& trailer, std::string_view label, const scoring::TourCounts& counts) {
  addTrailerLine(trailer, std::string(label) + base::rightAligned(counts.qsos, 10) +
                              base::rightAligned(counts.points, 10) +
                              base::rightAligned(counts.multipliers, 9));
}

// The QSO in hand as it is logged, and back: the entry texts stay padded.
QsoFields fieldsInHand() {
  QsoFields fields;
  fields.date = state.dateText;
  fields.band = state.bandText;
  fields.mode = state.modeText;
  fields.time = state.qsoTimeText;
  fields.call = state.callField;
  fields.sent = state.sentNumberText;
  fields.rcvd = state.rcvdField;
  fields.tour = state.currentTour;
  return fields;
}

void keepPaddedInHand(const QsoFields& fields) {
  state.callField = fields.call;
  state.rcvdField = fields.rcvd;
  state.sentNumberText = fields.sent;
}

}  // namespace

LoggedQso logQsoSteps(QsoFields& fields, scoring::Score& score,
                      const scoring::EntityTable& entities, const scoring::OwnStation& own) {
  fields.call.padTo(12);
  fields.rcvd.padTo(4);
  fields.sent.padTo(4);
  // An odd replayed line can give a short date or time; the columns stay fixed.
  fields.date.padTo(11);
  fields.time.padTo(5);

  score.totals.tours[fields.tour - 1].qsos++;
  score.totals.sum.qsos++;
  if (std::optional<scoring::UtcMinute> minute = loggedMinute(fields.date, fields.time)) {
    scoring::countQsoAt(score.rate, *minute);
  }

  LoggedQso logged;
  logged.dupe = scoring::dupeLookupInsert(score.dupes, fields.call, fields.tour);
  scoring::noteWorked(score.stations, fields.call, fields.tour, fields.rcvd);
  if (logged.dupe) ++score.dupesByTour[fields.tour - 1];
  scoring::QsoScore scored;  // blank entity, no points
  if (!logged.dupe) scored = scoring::scoreQso(score, entities, own, fields.call, fields.tour);
  if (logged.dupe) scored.pointsText = kDupePointsText;

  std::string line;
  line.reserve(kQsoLineLength);
  line.append(fields.date).append("  ").append(fields.band).append("  ");
  line.append(fields.mode).append("  ").append(fields.time).append("  ");
  line.append(fields.call).append("   599 ").append(fields.sent).append("  599 ");
  line.append(fields.rcvd).append("  ");
  if (logged.dupe) {
    line.append(kDuplicateColumn);
  } else {
    line.append(scored.entityText).append("    ").append(scored.pointsText);
  }
  logged.line = line;

  std::string record;
  record.reserve(kRecordLength);
  record.append(fields.date.view().substr(0, 6)).append(fields.band).append(fields.mode);
  record.append(fields.time).append(fields.call).append(fields.sent).append(fields.rcvd);
  record.append(scored.entityText).append(scored.pointsText);
  logged.record = record;
  return logged;
}

ShortString<11> dateTextOf(const platform::CivilTime& time) {
  state.yearText = std::to_string(time.year);
  std::string text(kMonthTexts[static_cast<std::size_t>(time.month - 1) % 12]);
  text += base::twoDigits(static_cast<unsigned>(time.day)) + "." + state.yearText.str();
  return ShortString<11>(text);
}

ShortString<8> timeTextOf(const platform::CivilTime& time) {
  return ShortString<8>(base::twoDigits(static_cast<unsigned>(time.hour)) + ":" +
                        base::twoDigits(static_cast<unsigned>(time.minute)) + ":" +
                        base::twoDigits(static_cast<unsigned>(time.second)));
}

ShortString<11> currentDateText() { return dateTextOf(platform::current().utcNow()); }
ShortString<8> currentTimeText() { return timeTextOf(platform::current().utcNow()); }

// QQ3ABC.LOG brought from another system is this callsign's log too.
std::string logFileName() { return platform::resolveName(state.logBaseName.str() + ".log"); }

platform::RewriteTarget logRewriteTarget() {
  platform::RewriteTarget target;
  const std::string name = logFileName();
  failIfError(platform::findRewriteTarget(name, target), name);
  return target;
}

void writeLogHeader(const std::string& path, unsigned permissions) {
  ShortString<4> country = scoring::ownStation.shortName;
  country.padTo(4);
  const std::string lines[] = {
      "<START-OF-HEAD>",
      std::string(contest::kLogContestLine),
      "Station: " + state.ownCall.str(),
      "Country: " + country.str(),
      "<END-OF-HEAD>",
      kRule78,
      "DATE        BAND MODE   UT   STATION        SENT      RCVD      DXCC   PTS",
      kRule78,
      "<START-OF-LOG>",
  };
  letGoOfOpenLog();
  logFile.create(path, permissions);
  for (const std::string& line : lines) logFile.writeLine(line);
}

void writeLogLine(std::string_view line) { failIfError(logFile.writeLine(line), logFile.path()); }

void closeLog() {
  const std::string path = logFile.path();
  failIfError(logFile.syncAndClose(), path);
}

void replaceLogWith(const std::string& rewrittenPath, const std::string& path) {
  failIfError(platform::renameFile(rewrittenPath, path), path);
  failIfError(platform::syncFolderOf(path), path);
}

LoggedQso logQso(QsoFields& fields) {
  LoggedQso logged =
      logQsoSteps(fields, scoring::liveScore, scoring::entityTable, scoring::ownStation);
  if (state.qsoCount < state.qsoCapacity && state.qsoCount < kQsoStoreSlots) {
    qsoStore.records[state.qsoCount] = logged.record;
    state.qsoCount++;
  }
  writeLogLine(logged.line);
  return logged;
}

CommitResult commitQso(const platform::CivilTime& loggedAt) {
  zeroFillReceived(state.rcvdField);
  // Nothing of the QSO is counted or stored when its line cannot be written.
  const std::string name = logFileName();
  if (int error = openLogForAppending(name)) {
    return {error, false, platform::fileProblemText(name, error, platform::FileUse::Write)};
  }
  state.dateText = dateTextOf(loggedAt);

  // The QSO counts in the tour of its own logged time, as the replay will
  // count it, even when the idle clock has not caught up with the minute.
  CommitResult result;
  if (int tour = contest::tourOfTime(state.qsoTimeText); tour != 0) {
    result.tourChanged = tour != state.currentTour || tour != state.previousTour;
    state.currentTour = static_cast<std::uint8_t>(tour);
    state.previousTour = state.currentTour;
  }

  QsoFields fields = fieldsInHand();
  logQso(fields);
  keepPaddedInHand(fields);
  closeLog();  // fdatasync first: the QSO is on disk before the entry clears
  return result;
}

void writeLogTrailer() {
  const std::string name = logFileName();
  failIfError(openLogForAppending(name), name);
  const scoring::TourTotals& totals = scoring::liveScore.totals;
  std::string trailer;
  addTrailerLine(trailer, "<END-OF-LOG>");
  addTrailerLine(trailer, "");
  addTrailerLine(trailer, "          SCORE  TABLE");
  addTrailerLine(trailer, kRule32);
  addTrailerLine(trailer, "Tour      QSOs    Points    Mult");
  addTrailerLine(trailer, kRule32);
  // Tour 7 exists in the totals only: its QSOs show in the Sum row alone.
  for (int tour = 1; tour <= contest::kContestTours; ++tour)
    tourRow(trailer, state.tourLabel[tour - 1], totals.tours[tour - 1]);
  addTrailerLine(trailer, kRule32);
  addTrailerLine(trailer, "Sum   " + base::rightAligned(totals.sum.qsos, 7) +
                              base::rightAligned(totals.sum.points, 10) +
                              base::rightAligned(totals.sum.multipliers, 9));
  addTrailerLine(trailer, "");
  addTrailerLine(trailer, "FINAL SCORE:   " + base::rightAligned(totals.sum.points, 8) + "   *   " +
                              std::to_string(totals.sum.multipliers) + "  =  " +
                              std::to_string(scoring::finalScore(totals)) + " Total points");
  addTrailerLine(trailer, "");
  addTrailerLine(trailer, "* QQ0XYZ software");
  addTrailerLine(trailer, "<ENF-OF-FILE>");
  failIfError(logFile.write(trailer), name);
  closeLog();
}

}  // namespace kori::log
