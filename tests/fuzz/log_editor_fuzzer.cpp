// SPDX-License-Identifier: GPL-3.0-or-later
// The log editor. Its row parsing is driven with the input cut into rows;
// then the editor itself runs on the fake platform over a replayed log with
// the input as its keys, and the log it leaves (rewritten or not) must be
// what log_checks.h says.
//
// Input: byte 0 sets the log (1..13 QSOs; a full store when its top bit is
// set); the rest are keys, 00 followed by a scan code for an extended key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_state.h"
#include "fuzz_support.h"
#include "log/log_replay.h"
#include "log/qso_store.h"
#include "log_checks.h"
#include "ui/log_editor.h"

namespace kori::fuzz {
namespace {

using contest::state;

constexpr std::size_t kRowCapacity = 54;
constexpr std::size_t kEditedWidths[] = {3, 2, 5, 12, 4, 4};
const log::QsoRecord kOldRecord = "JAN.143.5CW18:05QQ3ABC      017 023 QQ   3";

// One call of nextEditToken against its rule: leading blanks go, then the
// text up to the next blank is the token (cut to 12) and leaves the row.
void checkNextToken(ShortString<kRowCapacity>& row) {
  std::string stripped(row.view());
  stripped.erase(0, std::min(stripped.find_first_not_of(' '), stripped.size()));
  ShortString<12> token = ui::nextEditToken(row);
  std::size_t blank = stripped.find(' ');
  if (blank == std::string::npos) {
    FUZZ_CHECK(token.empty());
    FUZZ_CHECK(row == stripped);
  } else {
    FUZZ_CHECK(token == std::string_view(stripped).substr(0, std::min<std::size_t>(blank, 12)));
    FUZZ_CHECK(row == std::string_view(stripped).substr(blank));
  }
}

// The record of an edited row: old month and day, six fields each a token
// filled with blanks, the kept columns.
void checkRowParsing(std::string_view text) {
  ShortString<kRowCapacity> row = text;
  for (int i = 0; i < 8; ++i) checkNextToken(row);

  std::string_view kept = text.substr(0, 6);
  log::QsoRecord record = ui::recordFromRow(kOldRecord, ShortString<kRowCapacity>(text), kept);
  FUZZ_CHECK(record.size() == 42);
  FUZZ_CHECK(record.view().substr(0, 6) == kOldRecord.view().substr(0, 6));
  std::string keptPadded(kept);
  keptPadded.resize(6, ' ');
  FUZZ_CHECK(record.view().substr(36) == keptPadded);
  std::size_t at = 6;
  bool everyFieldFilled = true;
  for (std::size_t width : kEditedWidths) {
    std::string_view field = record.view().substr(at, width);
    std::size_t blank = field.find(' ');
    if (blank != std::string_view::npos)
      FUZZ_CHECK(field.find_first_not_of(' ', blank) == std::string_view::npos);
    everyFieldFilled = everyFieldFilled && field.front() != ' ';
    at += width;
  }

  ShortString<46> shown = ui::editorRowOf(record);
  FUZZ_CHECK(shown.size() == 44);
  // A row shown and stored unchanged gives its record back, as long as no
  // field is empty (an empty one moves the later fields left).
  if (everyFieldFilled)
    FUZZ_CHECK(ui::recordFromRow(record, shown, record.view().substr(36)) == record);
}

std::string oldLog(int qsos) {
  const char* calls[] = {"UA3ABC", "DL1ABC", "OK1XYZ", "UA3ABC", "RA9XYZ", "UR5JAB", "G4ABC"};
  std::string log;
  for (int i = 0; i < qsos; ++i) {
    std::string time = "18:" + std::to_string(10 + i * 4);
    std::string number = std::to_string(100 + i);
    log += qsoLine("JAN.14.2024", time, calls[i % 7], number, number.substr(1)) + "\r\n";
  }
  return log;
}

}  // namespace
}  // namespace kori::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  if (size == 0) return 0;
  std::string_view keys = inputText(data + 1, size - 1);
  for (std::size_t at = 0; at < keys.size(); at += kRowCapacity)
    checkRowParsing(keys.substr(at, kRowCapacity));

  const std::string logName = "UA3ABC-P.log";
  platform::FakePlatform& fake = startProgramRun(size);
  setUpStation("UA3ABC/P");
  int qsos = 1 + data[0] % 13;
  state.qsoCapacity = data[0] & 0x80 ? static_cast<std::uint16_t>(1 + data[0] % 5) : 5000;
  writeFile(logName, oldLog(qsos));
  CountedLoadMessages messages;
  log::loadLog(messages);
  FUZZ_CHECK(messages.replaying == 1 && messages.notFound == 0);
  const std::uint16_t stored = state.qsoCount;
  FUZZ_CHECK(stored >= 1);

  for (std::size_t i = 0; i < keys.size(); ++i) {
    auto key = static_cast<std::uint8_t>(keys[i]);
    if (key == 0 && i + 1 < keys.size()) {
      // No real key has the scan code 0 (the console takes it for none).
      if (auto scanCode = static_cast<std::uint8_t>(keys[++i]); scanCode != 0)
        fake.pressExtended(scanCode);
    } else if (key != 0) {
      fake.pressKey(key);
    }
  }
  // Esc: every way out keeps the changes. A second one for a search prompt
  // the keys left open, which the first closes.
  fake.pressKey(27);
  fake.pressKey(27);
  state.callField = "SAVED";
  state.rcvdField = "12";

  ui::editLog();

  FUZZ_CHECK(state.callField == "SAVED");
  FUZZ_CHECK(state.rcvdField == "12");
  FUZZ_CHECK(state.qsoCount == stored);
  std::vector<std::string> lines = checkWrittenLog(logName, "UA3ABC/P");
  // QSOs without a record are kept too.
  FUZZ_CHECK(lines.size() == static_cast<std::size_t>(qsos));
  FUZZ_CHECK(!fileExists(logName + ".tmp"));
  return 0;
}
