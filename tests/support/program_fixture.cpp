// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/program_fixture.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "console/console.h"
#include "contest/contest_state.h"
#include "cw/keyer.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "log/qso_store.h"
#include "scoring/entity_table.h"
#include "scoring/known_calls.h"
#include "scoring/score.h"
#include "ui/bottom_notice.h"
#include "ui/clock_notice.h"
#include "ui/multiplexer_notice.h"

namespace kori::testing {

void resetAllState() {
  contest::state = contest::ContestState{};
  contest::entryCycle = contest::EntryCycle{};
  console::console = console::ConsoleState{};
  scoring::entityTable = scoring::EntityTable{};
  scoring::knownCalls = scoring::KnownCalls{};
  scoring::ownStation = scoring::OwnStation{};
  scoring::liveScore = scoring::Score{};
  log::qsoStore = log::QsoStore{};
  cw::morseTable = cw::MorseTable{};
  cw::messageTexts = cw::MessageTexts{};
  cw::sending = cw::SendingState{};
  cw::installKeyer(nullptr);
  ui::clockCheck = ui::ClockCheck{};
  ui::bottomNotices = ui::BottomNotices{};
  ui::setMultiplexerJoinsKeys(false);
}

void ProgramTest::SetUp() {
  resetAllState();
  platform::install(&fake);
  char pattern[] = "/tmp/zt-kori-test-XXXXXX";
  workDir = ::mkdtemp(pattern);
  previousDir_ = std::filesystem::current_path().string();
  std::filesystem::current_path(workDir);
}

void ProgramTest::TearDown() {
  std::filesystem::current_path(previousDir_);
  std::filesystem::remove_all(workDir);
  platform::install(nullptr);
}

void ProgramTest::writeFile(const std::string& name, const std::string& content) {
  std::ofstream(workDir + "/" + name, std::ios::binary) << content;
}

std::string ProgramTest::readFile(const std::string& name) const {
  std::ifstream input(workDir + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

std::string ProgramTest::dataPath(const std::string& name) {
  return std::string(ZT_SOURCE_DIR) + "/data/" + name;
}

}  // namespace kori::testing
