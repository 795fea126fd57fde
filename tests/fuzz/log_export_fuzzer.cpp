// SPDX-License-Identifier: GPL-3.0-or-later
// A log on disk turned into the Cabrillo and ADIF submission files, as the
// export command and the quit path do. Whatever the log holds, the files are
// well-formed: printable ASCII in CR LF lines, one QSO line and one ADIF
// record per QSO read, every ADIF field as long as it says; and rescoring the
// log for the claimed score leaves the running contest as it was.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_state.h"
#include "fuzz_support.h"
#include "log/log_export.h"
#include "log/log_file.h"
#include "log/qso_store.h"
#include "log_checks.h"
#include "scoring/score.h"

namespace kori::fuzz {
namespace {

using contest::state;

bool isEntryCharacter(char c) {
  return c == '/' || c == '?' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

bool isEntryText(std::string_view text, std::size_t most) {
  if (text.empty() || text.size() > most) return false;
  for (char c : text)
    if (!isEntryCharacter(c)) return false;
  return true;
}

// The lines of a file written with CR LF, checked for printable ASCII.
std::vector<std::string> checkedLines(std::string_view text) {
  FUZZ_CHECK(text.size() >= 2 && text.substr(text.size() - 2) == "\r\n");
  std::vector<std::string> lines = splitCrLf(text);
  lines.pop_back();
  for (const std::string& line : lines)
    for (char c : line) FUZZ_CHECK(c >= 32 && c <= 126);
  return lines;
}

void checkCabrillo(std::string_view text, const log::ExportRun& run) {
  std::vector<std::string> lines = checkedLines(text);
  FUZZ_CHECK(lines.size() >= 9);
  FUZZ_CHECK(lines.front() == "START-OF-LOG: 3.0");
  FUZZ_CHECK(lines.back() == "END-OF-LOG:");
  FUZZ_CHECK(lines[1].rfind("CALLSIGN: ", 0) == 0 && isEntryText(lines[1].substr(10), 12));
  std::size_t qsos = 0;
  bool claimed = false;
  std::string lastTime;  // "YYYY-MM-DD HHMM": the QSO lines go in time order
  for (const std::string& line : lines) {
    if (line.rfind("QSO: ", 0) == 0) {
      ++qsos;
      FUZZ_CHECK(line.back() != ' ');
      std::string time = line.substr(14, 15);
      FUZZ_CHECK(time >= lastTime);
      lastTime = time;
    }
    if (line.rfind("CLAIMED-SCORE: ", 0) == 0) {
      claimed = true;
      FUZZ_CHECK(line.substr(15) == std::to_string(run.claimedScore));
    }
  }
  FUZZ_CHECK(claimed);
  FUZZ_CHECK(qsos == run.qsoCount);
}

// <NAME:length>value fields after <EOH>, records ended by <EOR>.
void checkAdif(std::string_view text, const log::ExportRun& run) {
  checkedLines(text);
  FUZZ_CHECK(!text.empty() && text.front() != '<');
  std::size_t at = text.find("<EOH>");
  FUZZ_CHECK(at != std::string_view::npos);
  at += 5;
  std::size_t records = 0, fields = 0;
  for (;;) {
    at = text.find_first_not_of(" \r\n", at);
    if (at == std::string_view::npos) break;
    FUZZ_CHECK(text[at] == '<');
    std::size_t close = text.find('>', at);
    FUZZ_CHECK(close != std::string_view::npos);
    std::string_view tag = text.substr(at + 1, close - at - 1);
    at = close + 1;
    if (tag == "EOR") {
      // STX and SRX stand only for numbers of digits.
      FUZZ_CHECK(fields >= 12 && fields <= 14);
      ++records;
      fields = 0;
      continue;
    }
    std::size_t colon = tag.find(':');
    FUZZ_CHECK(colon != std::string_view::npos && colon > 0);
    std::string_view digits = tag.substr(colon + 1);
    FUZZ_CHECK(!digits.empty() && digits.size() <= 3);
    std::size_t length = 0;
    for (char c : digits) {
      FUZZ_CHECK(c >= '0' && c <= '9');
      length = length * 10 + static_cast<std::size_t>(c - '0');
    }
    FUZZ_CHECK(at + length <= text.size());
    std::string_view value = text.substr(at, length);
    std::string_view name = tag.substr(0, colon);
    if (name == "CALL" || name == "STATION_CALLSIGN") FUZZ_CHECK(isEntryText(value, 12));
    if (name == "STX" || name == "SRX") {
      FUZZ_CHECK(!value.empty() && (value == "0" || value.front() != '0'));
      for (char c : value) FUZZ_CHECK(c >= '0' && c <= '9');
    }
    // A '<' or '>' in a value would open a field or end a record for some readers.
    FUZZ_CHECK(value.find_first_of("<>") == std::string_view::npos);
    at += length;
    ++fields;
  }
  FUZZ_CHECK(fields == 0);
  FUZZ_CHECK(records == run.qsoCount);
}

// What the running contest holds, to see it unchanged after the rescore.
struct RunningContest {
  std::uint16_t qsoCount;
  std::size_t dupeCount;
  std::uint16_t entityCount, sentNumber, ownEntity;
  std::uint8_t currentTour;
  std::string ownCall, callField, firstRecord, lastDupeEntry, firstEntityLine;
  std::uint16_t points, multipliers, qsos;
  bool operator==(const RunningContest&) const = default;
};

RunningContest runningContest() {
  const scoring::Score& score = scoring::liveScore;
  return {state.qsoCount,
          score.dupes.count(),
          scoring::entityTable.count,
          state.sentNumber,
          scoring::ownStation.entity,
          state.currentTour,
          state.ownCall.str(),
          state.callField.str(),
          log::qsoStore.records[0].str(),
          scoring::dupeEntryText(score.dupes.entries.back()),
          scoring::entityTable.lines[0].str(),
          score.totals.sum.points,
          score.totals.sum.multipliers,
          score.totals.sum.qsos};
}

}  // namespace
}  // namespace kori::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  const std::string logName = "UA3ABC-P.log";
  std::string_view input = inputText(data, size);
  startProgramRun(size);
  // A contest in progress: one QSO logged.
  setUpStation("UA3ABC/P");
  scoring::resetScoring();
  state.qsoCapacity = 5000;
  state.logBaseName = "UA3ABC-P";
  log::writeLogHeader("running.log");
  log::QsoFields fields;
  fields.date = "JAN.14.2024";
  fields.time = "18:05";
  fields.call = "DL1ABC";
  fields.sent = "001";
  fields.rcvd = "001";
  log::logQso(fields);
  log::closeLog();
  state.callField = "OK1";
  const RunningContest before = runningContest();

  // The entity list beside the log, most of the time.
  if (size % 5 != 0) writeFile("DXCC.lst", readFile(dataPath("DXCC.lst")));
  writeFile(logName, input);
  log::ExportRun run = log::writeExports(logName);

  FUZZ_CHECK(runningContest() == before);
  if (run.emptyLog) FUZZ_CHECK(!run.errors.empty());
  if (!run.errors.empty()) FUZZ_CHECK(run.files.empty());
  for (const log::ExportFile& file : run.files) {
    FUZZ_CHECK(file.written);
    FUZZ_CHECK(readFile(file.path) == file.text);
    if (file.kind == log::ExportKind::cabrillo) {
      checkCabrillo(file.text, run);
    } else {
      checkAdif(file.text, run);
    }
  }
  // A score counted again: at most 3 points and one multiplier per QSO.
  if (!run.files.empty() && !run.scoreFromTrailer)
    FUZZ_CHECK(run.claimedScore <= 3ull * run.qsoCount * run.qsoCount);
  return 0;
}
