// The cost of one keystroke in the call field on the main screen: the key is
// read, edited into the field, the partial-call grid is searched over a full
// dupe table (2499 callsigns and the sentinel) and redrawn, and the screen is
// shown. Runs on the fake platform, so only the program's own work is timed;
// the terminal's part comes with the end-to-end figures.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "app/main_loop.h"
#include "console/console.h"
#include "contest/contest_state.h"
#include "platform/fake/fake_platform.h"
#include "scoring/score.h"
#include "ui/main_screen.h"
#include "ui/partial_grid.h"

namespace {

using namespace kori;
using Clock = std::chrono::steady_clock;

// 2499 different callsigns, a few dozen of them sharing the typed text: the
// table the keystroke goal was set for.
constexpr std::size_t kCallsigns = 2499;

void fillDupeTable() {
  const char* prefixes[] = {"QQ", "DL", "OK", "UA", "SP", "HA", "YO", "LZ", "OH", "SM", "G", "F"};
  std::set<std::string> keys;
  unsigned seed = 12345;
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
  while (keys.size() < kCallsigns) {
    std::string call = prefixes[next() % 12];
    call += static_cast<char>('0' + next() % 10);
    int letters = 1 + static_cast<int>(next() % 3);
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + next() % 26);
    keys.insert(scoring::dupeKey(call).str());
  }
  scoring::DupeTable& table = scoring::liveScore.dupes;
  scoring::clearDupeTable(table);
  for (const std::string& key : keys)
    scoring::dupeLookupInsert(table, key, static_cast<std::uint8_t>(1 + next() % 6));
}

double percentile(std::vector<double> values, double p) {
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1))];
}

}  // namespace

int main() {
  platform::FakePlatform fake;
  platform::install(&fake);
  contest::state.ownCall = "QQ3ABC";
  ui::drawMainScreen();
  fillDupeTable();
  app::clearEntry();

  // "QQ" then "3ABC" and four Backspaces, over and over: every keystroke
  // leaves at least two characters, so every one searches the table.
  constexpr int kRounds = 2000;
  fake.typeText("QQ");
  for (int round = 0; round < kRounds; ++round) fake.typeText("3ABC\b\b\b\b");
  app::dispatchKey();
  app::dispatchKey();

  std::vector<double> micros;
  micros.reserve(kRounds * 8);
  while (fake.keysLeft() > 0) {
    Clock::time_point start = Clock::now();
    app::dispatchKey();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }

  // The partial-call search alone, for comparison within this run.
  std::vector<double> search;
  contest::state.callField = "QQ3A";
  for (int i = 0; i < 2000; ++i) {
    Clock::time_point start = Clock::now();
    ui::checkPartial();
    search.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }

  std::printf("call-field keystroke (read, edit, partial check over %u entries, redraw, show)\n",
              static_cast<unsigned>(scoring::liveScore.dupes.count()));
  std::printf("  keystrokes       %zu\n", micros.size());
  std::printf("  median           %.1f us\n", percentile(micros, 0.5));
  std::printf("  90th percentile  %.1f us\n", percentile(micros, 0.9));
  std::printf("  99th percentile  %.1f us\n", percentile(micros, 0.99));
  std::printf("  goal             under 200 us (median)\n");
  std::printf("  checkPartial alone, median %.1f us (%.0f %% of a keystroke)\n",
              percentile(search, 0.5), 100.0 * percentile(search, 0.5) / percentile(micros, 0.5));
  platform::install(nullptr);
  return 0;
}
