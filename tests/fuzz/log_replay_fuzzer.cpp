// SPDX-License-Identifier: GPL-3.0-or-later
// A whole old log replayed at start-up on the fake platform, against the
// shipped entity list: the new log and the state must be what log_checks.h
// says, and the old log must survive byte for byte as the backup.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "contest/contest_state.h"
#include "fuzz_support.h"
#include "log/log_replay.h"
#include "log_checks.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  const std::string logName = "UA3ABC-P.log";
  std::string_view input = inputText(data, size);
  startProgramRun(size);
  setUpStation("UA3ABC/P");
  // Sometimes a store that fills up: the log must still get every QSO.
  contest::state.qsoCapacity = size % 2 == 1 ? 5000 : static_cast<std::uint16_t>(size / 2 % 50);
  writeFile(logName, input);

  CountedLoadMessages messages;
  log::loadLog(messages);

  FUZZ_CHECK(messages.replaying == 1 && messages.notFound == 0);
  checkWrittenLog(logName, "UA3ABC/P");
  // The old log is kept byte for byte, and no rewrite is left lying about.
  FUZZ_CHECK(readFile("UA3ABC-P.bak") == input);
  FUZZ_CHECK(!fileExists(logName + ".tmp"));
  return 0;
}
