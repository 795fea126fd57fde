#include "log/log_rewrite.h"

#include <cerrno>
#include <string>
#include <string_view>
#include <vector>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "log/log_file.h"
#include "log/log_replay.h"
#include "log/qso_store.h"
#include "platform/files.h"
#include "scoring/tour_totals.h"
#include "ui/entry.h"

namespace kori::log {
namespace {

using contest::state;

constexpr int kBlack = 0;
constexpr int kLightGrey = 7;

// The QSO lines of the log on disk past the first `recorded`: the k-th QSO
// line is record k, since the store fills from the start and only stops when
// full, so what follows the records has none.
std::vector<std::string> linesWithoutRecords(const std::string& path, std::size_t recorded) {
  std::vector<std::string> lines;
  int error = platform::readLines(path, lines);
  if (error == ENOENT) return {};  // a log gone from the folder is written anew from the records
  if (error != 0) base::fatalIoError(error);
  std::vector<std::string> rest;
  std::size_t qsoLines = 0;
  for (std::string& line : lines) {
    if (!isReplayedLine(line)) continue;
    if (++qsoLines > recorded) rest.push_back(std::move(line));
  }
  return rest;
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

// The replay fills the QSO in hand and the tour; the rewrite must leave the
// running contest's values as they were.
struct ReplayedFields {
  std::uint8_t currentTour, previousTour;
  ShortString<12> lastCall;
  ShortString<4> lastSentNumberText;
  ShortString<11> dateText;
  ShortString<5> qsoTimeText;
  ShortString<2> modeText;
};

ReplayedFields saveReplayedFields() {
  return {state.currentTour, state.previousTour, state.lastCall, state.lastSentNumberText,
          state.dateText,    state.qsoTimeText,  state.modeText};
}

void restoreReplayedFields(const ReplayedFields& saved) {
  state.currentTour = saved.currentTour;
  state.previousTour = saved.previousTour;
  state.lastCall = saved.lastCall;
  state.lastSentNumberText = saved.lastSentNumberText;
  state.dateText = saved.dateText;
  state.qsoTimeText = saved.qsoTimeText;
  state.modeText = saved.modeText;
}

}  // namespace

void rewriteLog() {
  console::openPanel(4, 17, 49, 22, kLightGrey, kBlack);
  console::gotoXY(13, 3);
  console::writeText("Rewriting " + state.ownCall.str() + " Log...");
  console::flush();  // a long log takes a moment: the operator sees why

  const std::size_t recorded = state.qsoCount;
  const std::string path = logFileName();
  const std::vector<std::string> unrecorded = linesWithoutRecords(path, recorded);
  const std::string rewritten = platform::temporaryNameFor(path);

  scoring::resetScoring();  // the records stay readable until each is replaced
  writeLogHeader(rewritten);
  const ShortString<11> today = currentDateText();
  const std::string_view year = today.view().substr(7, 4);

  ShortString<4> lastSent = state.sentNumberText;
  ShortString<11> lastDate = state.dateText;
  for (std::size_t i = 0; i < recorded; ++i) {
    QsoFields fields = fieldsOfRecord(qsoStore.records[i], year);
    LoggedQso logged = logQsoSteps(fields);
    qsoStore.records[i] = logged.record;
    state.qsoCount = static_cast<std::uint16_t>(i + 1);
    writeLogLine(logged.line);
    lastSent = fields.sent;
    lastDate = fields.date;
  }

  if (!unrecorded.empty()) {
    const ReplayedFields saved = saveReplayedFields();
    state.dateText = lastDate;  // for a line without a date of its own
    for (const std::string& line : unrecorded) {
      replayLine(line);
      lastSent = state.sentNumberText;
    }
    restoreReplayedFields(saved);
  }

  closeLog();
  replaceLogWith(rewritten);

  state.sentNumberText = lastSent;
  ui::recomputeSentNumber();
}

}  // namespace kori::log
