// SPDX-License-Identifier: GPL-3.0-or-later
// ZT_KORI.ini as the program reads it at start-up; the settings it gave are
// written back as on quitting and must read back unchanged.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "fuzz_support.h"

namespace kori::fuzz {
namespace {

using contest::state;

struct Settings {
  ShortString<12> ownCall;
  std::uint8_t portChoice;
  std::uint16_t dotLength, pttDelay, autoCqPause;
  contest::RunMode runMode;
  bool operator==(const Settings& other) const {
    return ownCall == other.ownCall && portChoice == other.portChoice &&
           dotLength == other.dotLength && pttDelay == other.pttDelay &&
           autoCqPause == other.autoCqPause && runMode == other.runMode;
  }
};

Settings currentSettings() {
  return {state.ownCall,  state.portChoice,  state.dotLength,
          state.pttDelay, state.autoCqPause, state.runMode};
}

void checkRanges() {
  FUZZ_CHECK(state.ownCall.size() <= 12);
  // Only what the call field takes: it names the log and is keyed.
  for (char c : state.ownCall.view()) FUZZ_CHECK(contest::isEntryCharacter(c));
  FUZZ_CHECK(state.portChoice >= 1 && state.portChoice <= 6);
  FUZZ_CHECK(state.dotLength >= 20 && state.dotLength <= 196);
  // Two digits each, or the default.
  FUZZ_CHECK(state.pttDelay <= 99);
  FUZZ_CHECK(state.autoCqPause <= 99);
}

}  // namespace
}  // namespace kori::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  startProgramRun(size);
  writeFile(contest::kConfigFileName, inputText(data, size));
  contest::readConfigFile();
  checkRanges();

  Settings read = currentSettings();
  contest::writeConfigFile();
  contest::state = contest::ContestState{};
  contest::readConfigFile();
  checkRanges();
  FUZZ_CHECK(currentSettings() == read);
  return 0;
}
