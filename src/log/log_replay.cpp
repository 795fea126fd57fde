// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_replay.h"

#include <cerrno>
#include <string>
#include <string_view>

#include "base/program_exit.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "contest/sent_number.h"
#include "log/log_format.h"
#include "platform/files.h"
#include "platform/platform.h"
#include "scoring/score.h"

namespace kori::log {
namespace {

using contest::state;

using ReplayLine = ShortString<kReplayLineCapacity>;

void failIfError(int error) {
  if (error != 0) base::fatalIoError(error);
}

// What the operator can do about a log that cannot be loaded.
std::string_view adviceFor(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return "Give it back to this user (chown, chmod) or start in another folder.";
    case ELOOP:
      return "Put the log itself in place of the link or start in another folder.";
    case EISDIR:
    case EINVAL:
    case EFBIG:
      return "It is no log of this program: move it away or start in another folder.";
    default:
      return "Check the disk or start in another folder.";
  }
}

// Ends the start for a log that is there but cannot be loaded, having told
// the operator which file, why and what to do.
[[noreturn]] void refuseTheLog(LoadMessages& messages, const std::string& path, int error,
                               platform::FileUse use) {
  const std::string problem =
      platform::fileProblemText(path, error, use) + ". " + std::string(adviceFor(error));
  messages.logCannotBeLoaded(problem);
  const bool noPlainFile = error == EISDIR || error == EINVAL || error == EFBIG;
  base::endProgram(noPlainFile ? EINVAL : error, "zt-kori: " + problem);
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
void takeTime(std::string_view time, ReplayCarry& carry) {
  carry.time = time;
  if (int tour = contest::tourOfTime(carry.time); tour != 0) {
    carry.tour = static_cast<std::uint8_t>(tour);
    carry.previousTour = carry.tour;
  } else {
    carry.tour = 1;
  }
}

QsoFields fieldsOf(const ReplayCarry& carry, std::string_view call, std::string_view sent,
                   std::string_view rcvd) {
  QsoFields fields;
  fields.date = carry.date;
  fields.time = carry.time;
  fields.call = call;
  fields.sent = sent;
  fields.rcvd = rcvd;
  fields.tour = carry.tour;
  return fields;
}

// A line as logQso wrote it is read by its columns, so that a field an edit
// left blank stays blank instead of taking the text of the next one.
QsoFields readWrittenLine(std::string_view line, ReplayCarry& carry) {
  if (line[0] >= 'A' && line[0] <= 'S') carry.date = line.substr(0, 11);
  takeTime(line.substr(22, 5), carry);
  return fieldsOf(carry, line.substr(29, 12), line.substr(48, 4), line.substr(58, 4));
}

// One old log line, token by token as the writer laid it out.
std::optional<QsoFields> readLine(ReplayLine& line, ReplayCarry& carry) {
  if (isWrittenQsoLine(line)) return readWrittenLine(line, carry);
  std::size_t blanks = 0;
  while (blanks < line.size() && line[blanks] == ' ') ++blanks;
  line.erase(0, blanks);

  // Every month abbreviation starts with a letter from A to S; any other line
  // keeps the date of the line before.
  if (!line.empty() && line[0] >= 'A' && line[0] <= 'S') carry.date = line.view();
  skipToken(line);  // date
  skipToken(line);  // band
  skipToken(line);  // mode: the contest's own are logged

  if (line.size() >= 5) takeTime(line.view().substr(0, 5), carry);
  skipToken(line);  // time

  if (line.size() < 12) return std::nullopt;
  ShortString<12> call = line.view();
  skipToken(line);  // callsign
  skipToken(line);  // report
  ShortString<4> sent = line.view();
  skipToken(line);  // sent number
  skipToken(line);  // report
  return fieldsOf(carry, call, sent, line.view());
}

// Reads one line and logs the QSO it holds, if any.
std::optional<QsoFields> replay(ReplayLine& line, ReplayCarry& carry) {
  std::optional<QsoFields> fields = readLine(line, carry);
  if (fields) logQso(*fields);
  return fields;
}

}  // namespace

bool isReplayedLine(std::string_view text) { return passesFilter(ReplayLine{text}); }

std::optional<QsoFields> readReplayedLine(std::string_view text, ReplayCarry& carry) {
  ReplayLine line{text};
  return readLine(line, carry);
}

std::optional<QsoFields> replayLine(std::string_view text, ReplayCarry& carry) {
  ReplayLine line{text};
  return replay(line, carry);
}

ShortString<12> logBaseNameFor(std::string_view callsign) {
  ShortString<12> base = callsign;
  for (std::size_t i = 0; i < base.size(); ++i) {
    auto code = static_cast<unsigned char>(base[i]);
    if (base[i] == '/' || code < 32 || code == 127) base[i] = '-';
  }
  return base;
}

std::string keptBackupName(const std::string& backupPath) {
  platform::CivilTime now = platform::current().utcNow();
  auto digits = [](int value, std::size_t width) {
    std::string text = std::to_string(value);
    return std::string(width > text.size() ? width - text.size() : 0, '0') + text;
  };
  std::string name = backupPath + "-" + digits(now.year, 4) + digits(now.month, 2) +
                     digits(now.day, 2) + "-" + digits(now.hour, 2) + digits(now.minute, 2);
  std::string candidate = name;
  for (int n = 2; platform::fileExists(candidate); ++n) candidate = name + "-" + std::to_string(n);
  return candidate;
}

bool loadLog(LoadMessages& messages) {
  state.logBaseName = logBaseNameFor(state.ownCall);
  const std::string logPath = logFileName();
  const std::string backupPath = platform::resolveName(state.logBaseName.str() + ".bak");

  // Read line by line: a long log is never held whole in memory.
  platform::LineReader oldLog;
  int openError = oldLog.open(logPath, kMostLogBytes);
  // Only a log that is not there is "not found": one that cannot be read is
  // the operator's QSOs all the same, and nothing may replace it.
  if (openError != 0 && openError != ENOENT)
    refuseTheLog(messages, logPath, openError, platform::FileUse::Read);
  {
    platform::RewriteTarget checked;  // a link the rewrite may not follow
    if (int error = platform::findRewriteTarget(logPath, checked))
      refuseTheLog(messages, logPath, error, platform::FileUse::Write);
  }
  const bool found = openError == 0;
  // The old log is only read: it keeps its name until the new one is whole,
  // which takes its permission bits, write permission for the commits added.
  platform::makeOwnerWritable(logPath);

  if (!found) {
    // The backup is about to go: it is the only copy of the earlier log.
    std::string kept = platform::isPlainFile(backupPath) ? keptBackupName(backupPath) : "";
    if (!messages.oldLogNotFound(kept)) return false;
    if (!kept.empty()) {
      failIfError(platform::linkOrCopy(backupPath, kept));
      failIfError(platform::syncFolderOf(kept));
    }
  }

  const platform::RewriteTarget target = logRewriteTarget();
  const std::string newPath = platform::temporaryNameFor(target.path);
  writeLogHeader(newPath, target.permissions);
  scoring::resetScoring();

  if (found) {
    messages.replayingOldLog();
    ReplayCarry carry;
    // A first line without a date of its own is logged with today's.
    carry.date = currentDateText();
    carry.tour = state.currentTour;
    carry.previousTour = state.previousTour;
    std::size_t replayed = 0;
    ShortString<12> lastCall;
    ShortString<4> lastSent;
    std::string text;
    while (oldLog.next(text)) {
      ReplayLine line{std::string_view(text)};
      if (!passesFilter(line)) continue;
      std::optional<QsoFields> fields = replay(line, carry);
      if (!fields) continue;
      ++replayed;
      // The call as it was typed: '@' keys it, and the column's padding would
      // key as word gaps.
      std::string_view call = fields->call.view();
      lastCall = call.substr(0, call.find_last_not_of(' ') + 1);
      lastSent = fields->sent;
    }
    // The new log is still under its temporary name: the old one stays whole,
    // and the unfinished new one goes.
    if (int error = oldLog.close()) {
      logFile.syncAndClose();
      platform::removeFile(newPath);
      refuseTheLog(messages, logPath, error, platform::FileUse::Read);
    }

    state.currentTour = carry.tour;
    state.previousTour = carry.previousTour;
    if (replayed > 0) {
      state.lastCall = lastCall;
      state.lastSentNumberText = lastSent;
      state.sentNumberText = lastSent;
    }
    if (state.qsoCount > 0) contest::recomputeSentNumber(state);
  }
  closeLog();

  // One backup generation: the log as it was at this start-up.
  platform::makeOwnerWritable(backupPath);
  if (found) {
    failIfError(platform::linkOrCopy(logPath, backupPath));
    failIfError(platform::syncFolderOf(backupPath));
  } else {
    platform::removeFile(backupPath);
  }
  replaceLogWith(newPath, target.path);
  return true;
}

}  // namespace kori::log
