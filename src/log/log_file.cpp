#include "log/log_file.h"

#include <array>
#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "log/log_format.h"
#include "scoring/dupe_table.h"
#include "scoring/tour_totals.h"
#include "ui/entry.h"

namespace kori::log {

platform::OutputFile logFile;

namespace {

using contest::contest;

constexpr std::array<std::string_view, 12> kMonths = {
    "JAN.", "FEB.", "MAR.", "APR.", "MAY.", "JUN.", "JUL.", "AUG.", "SEP.", "OCT.", "NOV.", "DEC."};

const std::string kRule78(78, '-');
const std::string kRule32(32, '-');

std::string twoDigits(int value) {
  std::string text = std::to_string(value);
  return value < 10 ? "0" + text : text;
}

// Right-aligned in width; a wider number is written in full.
std::string rightAligned(unsigned long value, std::size_t width) {
  std::string text = std::to_string(value);
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

void failIfError(int error) {
  if (error != 0) base::fatalIoError(error);
}

// A log left open by an earlier end (a fatal error thrown mid-write) is let go.
int openLog(const std::string& path, bool truncate) {
  if (logFile.isOpen()) logFile.syncAndClose();
  return logFile.open(path, truncate);
}

// Received numbers are logged with three digits at least: 5 -> 005, 5A -> 05A.
void zeroFillReceived(ShortString<4>& rcvd) {
  if (rcvd.empty() || !isDigit(rcvd[0])) return;
  while (rcvd.size() < 3) rcvd.insert(0, '0');
}

// The score table is gathered and appended in one write, so a kill leaves
// the log with all of it or none.
void addTrailerLine(std::string& trailer, std::string_view line) {
  trailer.append(line).append("\r\n");
}

void tourRow(std::string& trailer, std::string_view label, const scoring::TourCounts& counts) {
  addTrailerLine(trailer, std::string(label) + rightAligned(counts.qsos, 10) +
                              rightAligned(counts.points, 10) +
                              rightAligned(counts.multipliers, 9));
}

}  // namespace

int tourOfTime(std::string_view time) {
  if (time.size() < 5 || !isDigit(time[3]) || !isDigit(time[4])) return 0;
  int tour = (time[3] - '0') + 1;
  return tour <= scoring::kTours ? tour : 0;
}

LoggedQso logQsoSteps(QsoFields& fields) {
  fields.call.padTo(12);
  fields.rcvd.padTo(4);
  fields.sent.padTo(4);
  // An odd replayed line can give a short date or time; the columns stay fixed.
  fields.date.padTo(11);
  fields.time.padTo(5);

  scoring::tourTotals.tours[fields.tour - 1].qsos++;
  scoring::tourTotals.sum.qsos++;
  scoring::dupeLookupInsert(fields.call, fields.tour);

  LoggedQso logged;
  logged.dupe = contest.dupeFlag;
  scoring::QsoScore score;  // blank entity, no points
  if (!logged.dupe) score = scoring::scoreQso(fields.call, fields.tour);
  if (logged.dupe) score.pointsText = kDupePointsText;

  std::string line;
  line.reserve(kQsoLineLength);
  line.append(fields.date).append("  ").append(fields.band).append("  ");
  line.append(fields.mode).append("  ").append(fields.time).append("  ");
  line.append(fields.call).append("   599 ").append(fields.sent).append("  599 ");
  line.append(fields.rcvd).append("  ");
  if (logged.dupe) {
    line.append(kDuplicateColumn);
  } else {
    line.append(score.entityText).append("    ").append(score.pointsText);
  }
  logged.line = line;

  std::string record;
  record.reserve(kRecordLength);
  record.append(fields.date.view().substr(0, 6)).append(fields.band).append(fields.mode);
  record.append(fields.time).append(fields.call).append(fields.sent).append(fields.rcvd);
  record.append(score.entityText).append(score.pointsText);
  logged.record = record;
  return logged;
}

ShortString<11> currentDateText() {
  platform::CivilTime now = console::utcNow();
  contest.yearText = std::to_string(now.year);
  std::string text(kMonths[static_cast<std::size_t>(now.month - 1) % 12]);
  text += twoDigits(now.day) + "." + contest.yearText.str();
  return ShortString<11>(text);
}

ShortString<8> currentTimeText() {
  platform::CivilTime now = console::utcNow();
  return ShortString<8>(twoDigits(now.hour) + ":" + twoDigits(now.minute) + ":" +
                        twoDigits(now.second));
}

std::string logFileName() { return contest.logBaseName.str() + ".log"; }

void writeLogHeader(const std::string& path) {
  ShortString<4> country = contest.ownEntityName;
  country.padTo(4);
  const std::string lines[] = {
      "<START-OF-HEAD>",
      "Contest: \"ZT-ZUL\" VELDRA KORICONTEST",
      "Station: " + contest.ownCall.str(),
      "Country: " + country.str(),
      "<END-OF-HEAD>",
      kRule78,
      "DATE        BAND MODE   UT   STATION        SENT      RCVD      DXCC   PTS",
      kRule78,
      "<START-OF-LOG>",
  };
  openLog(path, true);
  for (const std::string& line : lines) logFile.writeLine(line);
}

void writeLogLine(std::string_view line) { failIfError(logFile.writeLine(line)); }

void closeLog() { failIfError(logFile.syncAndClose()); }

void replaceLogWith(const std::string& rewrittenPath) {
  std::string path = logFileName();
  failIfError(platform::renameFile(rewrittenPath, path));
  failIfError(platform::syncFolderOf(path));
}

void logQso() {
  QsoFields fields;
  fields.date = contest.dateText;
  fields.band = contest.bandText;
  fields.mode = contest.modeText;
  fields.time = contest.qsoTimeText;
  fields.call = contest.callField;
  fields.sent = contest.sentNumberText;
  fields.rcvd = contest.rcvdField;
  fields.tour = contest.currentTour;
  LoggedQso logged = logQsoSteps(fields);
  contest.callField = fields.call;
  contest.rcvdField = fields.rcvd;
  contest.sentNumberText = fields.sent;

  if (contest.qsoCount < contest.qsoCapacity && contest.qsoCount < kQsoStoreSlots) {
    qsoStore.records[contest.qsoCount] = logged.record;
    contest.qsoCount++;
  }
  writeLogLine(logged.line);
}

void commitQso() {
  zeroFillReceived(contest.rcvdField);

  if (int error = openLog(logFileName(), false)) {
    console::resetScreen();
    console::gotoXY(1, 1);
    console::writeText("DISK WRITING ERROR " + std::to_string(error));
    console::delayMs(3000);
    // Whoever started the program must not see a failed commit as success.
    base::endProgram(error);
  }
  contest.dateText = currentDateText();

  // The QSO counts in the tour of its own logged time, as the replay will
  // count it, even when the idle clock has not caught up with the minute.
  if (int tour = tourOfTime(contest.qsoTimeText); tour != 0) {
    bool changed = tour != contest.currentTour || tour != contest.previousTour;
    contest.currentTour = static_cast<std::uint8_t>(tour);
    contest.previousTour = contest.currentTour;
    if (changed) ui::refreshTourPanels();
  }

  logQso();
  closeLog();  // fdatasync first: the QSO is on disk before the entry clears
}

void writeLogTrailer() {
  failIfError(openLog(logFileName(), false));
  const scoring::TourTotals& totals = scoring::tourTotals;
  std::string trailer;
  addTrailerLine(trailer, "<END-OF-LOG>");
  addTrailerLine(trailer, "");
  addTrailerLine(trailer, "          SCORE  TABLE");
  addTrailerLine(trailer, kRule32);
  addTrailerLine(trailer, "Tour      QSOs    Points    Mult");
  addTrailerLine(trailer, kRule32);
  // Tour 7 exists in the totals only: its QSOs show in the Sum row alone.
  for (int tour = 1; tour <= 6; ++tour)
    tourRow(trailer, contest.tourLabel[tour - 1], totals.tours[tour - 1]);
  addTrailerLine(trailer, kRule32);
  addTrailerLine(trailer, "Sum   " + rightAligned(totals.sum.qsos, 7) +
                              rightAligned(totals.sum.points, 10) +
                              rightAligned(totals.sum.multipliers, 9));
  addTrailerLine(trailer, "");
  addTrailerLine(trailer, "FINAL SCORE:   " + rightAligned(totals.sum.points, 8) + "   *   " +
                              std::to_string(totals.sum.multipliers) + "  =  " +
                              std::to_string(scoring::finalScore()) + " Total points");
  addTrailerLine(trailer, "");
  addTrailerLine(trailer, "* QQ0XYZ software");
  addTrailerLine(trailer, "<ENF-OF-FILE>");
  failIfError(logFile.write(trailer));
  closeLog();
}

}  // namespace kori::log
