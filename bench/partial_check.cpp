// SPDX-License-Identifier: GPL-3.0-or-later
// The partial-call check runs after every call-field keystroke over the dupe
// table: prints its cost per call with 2499 callsigns and the sentinel, and
// with 10000, next to its cost with the sentinel alone.
#include <chrono>
#include <cstdio>
#include <string>

#include "contest/contest_state.h"
#include "platform/fake/fake_platform.h"
#include "scoring/score.h"
#include "ui/partial_grid.h"

namespace {

using namespace kori;

double microsPerCheck(const char* typed, int rounds) {
  contest::state.callField = typed;
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) ui::checkPartial();
  std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  return spent.count() / rounds;
}

}  // namespace

int main() {
  platform::FakePlatform fake;
  platform::install(&fake);
  constexpr int kRounds = 20000;

  scoring::liveScore.dupes = scoring::DupeTable{};
  double empty = microsPerCheck("DL1A", kRounds);

  for (int n = 0; n < 2499; ++n) {
    std::string call = (n % 2 ? "DL" : "OK") + std::to_string(n % 10) + "A" + std::to_string(n);
    call.resize(12, ' ');
    scoring::dupeLookupInsert(scoring::liveScore.dupes, call, static_cast<std::uint8_t>(1 + n % 6));
  }
  std::printf("dupe table entries: %u\n", static_cast<unsigned>(scoring::liveScore.dupes.count()));
  std::printf("checkPartial, sentinel only:        %8.2f us\n", empty);
  double wide = microsPerCheck("DL", kRounds);
  std::printf("checkPartial, full table, \"DL\":     %8.2f us (%.0fx)\n", wide, wide / empty);
  double narrow = microsPerCheck("DL1A1", kRounds);
  std::printf("checkPartial, full table, \"DL1A1\":  %8.2f us (%.0fx)\n", narrow, narrow / empty);
  // The table grows with the contest: four times the stations of old.
  for (int n = 2499; n < 10000; ++n) {
    std::string call = (n % 2 ? "DL" : "OK") + std::to_string(n % 10) + "A" + std::to_string(n);
    scoring::dupeLookupInsert(scoring::liveScore.dupes, call, static_cast<std::uint8_t>(1 + n % 6));
  }
  double grown = microsPerCheck("DL1A1", kRounds);
  std::printf("checkPartial, %zu entries, \"DL1A1\": %8.2f us (%.0fx)\n",
              scoring::liveScore.dupes.count(), grown, grown / empty);
  std::printf("goal for a whole keystroke: under 200 us\n");
  platform::install(nullptr);
  return 0;
}
