#include "log/log_replay.h"

#include <cerrno>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "log/log_file.h"
#include "log/log_format.h"
#include "platform/files.h"
#include "scoring/tour_totals.h"
#include "ui/entry.h"

namespace kori::log {
namespace {

using contest::state;

using ReplayLine = ShortString<kReplayLineCapacity>;

void failIfError(int error) {
  if (error != 0) base::fatalIoError(error);
}

// A line as logQso writes it: 74 characters, both reports in their columns.
// The log editor can leave one without the ':' of its time (a deleted time
// shifts the fields) or with "SCORE" in a callsign; it is still a QSO.
bool isWrittenQsoLine(std::string_view line) {
  return line.size() == kQsoLineLength && line.substr(41, 7) == "   599 " &&
         line.substr(52, 6) == "  599 ";
}

bool passesFilter(std::string_view line) {
  if (isWrittenQsoLine(line)) return true;
  return line.size() >= kShortestQsoLine && line.find(':') != std::string_view::npos &&
         line.find(kScoreMarker) == std::string_view::npos;
}

// Drops the token at the front of the line and the spaces after it.
void skipToken(ReplayLine& line) {
  std::size_t end = 0;
  while (end < line.size() && line[end] != ' ') ++end;
  while (end < line.size() && line[end] == ' ') ++end;
  line.erase(0, end);
}

// The time of a line and its tour. Unreadable minutes, and minutes 70 and
// above that no tour table has, count in tour 1.
void takeTime(std::string_view time) {
  state.qsoTimeText = time;
  if (int tour = contest::tourOfTime(state.qsoTimeText); tour != 0) {
    state.currentTour = static_cast<std::uint8_t>(tour);
    state.previousTour = state.currentTour;
  } else {
    state.currentTour = 1;
  }
}

void logReplayedQso() {
  logQso();
  state.lastCall = state.callField;
  state.lastSentNumberText = state.sentNumberText;
}

// A line as logQso wrote it is read by its columns, so that a field an edit
// left blank stays blank instead of taking the text of the next one.
void replayWrittenLine(std::string_view line) {
  if (line[0] >= 'A' && line[0] <= 'S') state.dateText = line.substr(0, 11);
  state.modeText = contest::kModeText;
  takeTime(line.substr(22, 5));
  state.callField = line.substr(29, 12);
  state.sentNumberText = line.substr(48, 4);
  state.rcvdField = line.substr(58, 4);
  logReplayedQso();
}

// Fills the QSO in hand from one old log line, token by token as the writer
// laid it out, and logs it.
void replayLogLine(ReplayLine& line) {
  if (isWrittenQsoLine(line)) {
    replayWrittenLine(line);
    return;
  }
  std::size_t blanks = 0;
  while (blanks < line.size() && line[blanks] == ' ') ++blanks;
  line.erase(0, blanks);

  // Every month abbreviation starts with a letter from A to S; any other line
  // keeps the date of the line before.
  if (!line.empty() && line[0] >= 'A' && line[0] <= 'S') state.dateText = line.view();
  skipToken(line);  // date
  skipToken(line);  // band
  state.modeText = contest::kModeText;
  skipToken(line);  // mode

  if (line.size() >= 5) takeTime(line.view().substr(0, 5));
  skipToken(line);  // time

  if (line.size() < 12) return;
  state.callField = line.view();
  skipToken(line);  // callsign
  skipToken(line);  // report
  state.sentNumberText = line.view();
  skipToken(line);  // sent number
  skipToken(line);  // report
  state.rcvdField = line.view();
  logReplayedQso();
}

void showMessage(std::string_view text) {
  console::openPanel(23, 4, 57, 4, 1, 7);
  console::writeText(text);
}

}  // namespace

bool isReplayedLine(std::string_view text) { return passesFilter(ReplayLine{text}); }

void replayLine(std::string_view text) {
  ReplayLine line{text};
  replayLogLine(line);
}

ShortString<12> logBaseNameFor(std::string_view callsign) {
  ShortString<12> base = callsign;
  for (std::size_t i = 0; i < base.size(); ++i) {
    auto code = static_cast<unsigned char>(base[i]);
    if (base[i] == '/' || code < 32 || code == 127) base[i] = '-';
  }
  return base;
}

void loadLog() {
  console::openPanel(23, 4, 57, 4, 1, 7);
  state.logBaseName = logBaseNameFor(state.ownCall);
  const std::string logPath = logFileName();
  const std::string backupPath = state.logBaseName.str() + ".bak";
  const std::string newPath = platform::temporaryNameFor(logPath);

  // The old log is only read: it keeps its name until the new one is whole.
  platform::makeOwnerWritable(logPath);
  // Read line by line: a long log is never held whole in memory.
  platform::LineReader oldLog;
  int openError = oldLog.open(logPath);
  bool found = openError == 0;
  // An old log that cannot be opened is not replayed but still becomes the
  // backup, never lost; a folder under the log's name is no log.
  bool keepAsBackup = openError != ENOENT && openError != EISDIR;

  writeLogHeader(newPath);
  scoring::resetScoring();

  if (!found) {
    showMessage(state.ownCall.str() + " log is not found. OK?");
    console::readLine();
  } else {
    showMessage("Loading " + state.ownCall.str() + " Contest log...");
    // A first line without a date of its own is logged with today's.
    state.dateText = currentDateText();
    std::string text;
    while (oldLog.next(text)) {
      ReplayLine line{std::string_view(text)};
      if (passesFilter(line)) replayLogLine(line);
    }
    // The new log is still under its temporary name: the old one stays whole.
    failIfError(oldLog.close());
    if (state.qsoCount > 0) {
      ui::recomputeSentNumber();
      // The main screen is not drawn yet: hide the number recompute showed.
      console::openPanel(30, 23, 34, 23, 0, 0);
    }
  }
  closeLog();

  // One backup generation: the log as it was at this start-up.
  platform::makeOwnerWritable(backupPath);
  if (keepAsBackup) {
    failIfError(platform::linkOrCopy(logPath, backupPath));
    failIfError(platform::syncFolderOf(backupPath));
  } else {
    platform::removeFile(backupPath);
  }
  replaceLogWith(newPath);

  console::openPanel(23, 4, 57, 4, 1, 1);
}

}  // namespace kori::log
