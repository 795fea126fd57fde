// SPDX-License-Identifier: GPL-3.0-or-later
// The cost of one keystroke in the call field on the main screen: the key is
// read, edited into the field, the partial-call grid is searched over a full
// dupe table (2499 callsigns and the sentinel) and redrawn, and the screen is
// shown. Runs on the fake platform, so only the program's own work is timed;
// the terminal's part comes with the end-to-end figures.
//
// The same keys are timed again with 60,000 known calls, and the figures are
// given as ratios to the run without them.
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
#include "known_calls_file.h"
#include "platform/fake/fake_platform.h"
#include "scoring/known_calls.h"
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

// Keys typed over and over: a start that is not timed, then a round that
// leaves the field as the start left it, so every timed key searches.
struct Typing {
  const char* label;
  const char* start;
  const char* round;
};
constexpr Typing kTypings[] = {
    {"QQ3ABC (logged calls only)", "QQ", "3ABC\b\b\b\b"},
    {"DL1AB (a grid of known calls)", "DL", "1AB\b\b\b"},
    {"D?1A ('?' and a pair)", "D?", "1A\b\b"},
    {"Q?Z ('?' and a pair one apart)", "Q?", "Z\b"},
    {"Q??Z (no pair: every call looked at)", "Q??", "Z\b"},
};

struct Figures {
  double median = 0;
  double p90 = 0;
  double p99 = 0;
};

Figures timeTyping(platform::FakePlatform& fake, const Typing& typing) {
  app::clearEntry();
  constexpr int kKeys = 4000;
  fake.typeText(typing.start);
  for (std::size_t n = 0; n < kKeys; n += std::char_traits<char>::length(typing.round))
    fake.typeText(typing.round);
  for (std::size_t i = 0; i < std::char_traits<char>::length(typing.start); ++i) app::dispatchKey();
  std::vector<double> micros;
  micros.reserve(kKeys);
  while (fake.keysLeft() > 0) {
    Clock::time_point start = Clock::now();
    app::dispatchKey();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  return {percentile(micros, 0.5), percentile(micros, 0.9), percentile(micros, 0.99)};
}

Figures medianOf(std::vector<Figures> turns) {
  auto middle = [&](double Figures::*figure) {
    std::vector<double> values;
    for (const Figures& turn : turns) values.push_back(turn.*figure);
    return percentile(values, 0.5);
  };
  return {middle(&Figures::median), middle(&Figures::p90), middle(&Figures::p99)};
}

}  // namespace

int main() {
  platform::FakePlatform fake;
  platform::install(&fake);
  contest::state.ownCall = "QQ3ABC";
  ui::drawMainScreen();
  fillDupeTable();

  std::vector<scoring::ShownCall> shown;
  for (const std::string& call : bench::knownCallList())
    shown.push_back(scoring::shownCallOf(call));
  Clock::time_point indexStart = Clock::now();
  scoring::KnownCalls known = scoring::indexKnownCalls(std::move(shown));
  const double indexMillis =
      std::chrono::duration<double, std::milli>(Clock::now() - indexStart).count();
  const std::size_t knownBytes = known.bytes(), knownCount = known.count();

  // Without and with the known calls in turns, so both meet the same load
  // of a shared machine; each figure is the median of its turns.
  constexpr int kTurns = 5;
  Figures without[std::size(kTypings)], with[std::size(kTypings)];
  for (std::size_t t = 0; t < std::size(kTypings); ++t) {
    std::vector<Figures> turns[2];
    for (int turn = 0; turn < 2 * kTurns; ++turn) {
      std::swap(scoring::knownCalls, known);  // the known calls in every second turn
      turns[turn % 2].push_back(timeTyping(fake, kTypings[t]));
    }
    without[t] = medianOf(turns[1]);
    with[t] = medianOf(turns[0]);
  }

  // The partial-call search alone, for comparison within this run.
  scoring::knownCalls = {};
  std::vector<double> search;
  contest::state.callField = "QQ3A";
  for (int i = 0; i < 2000; ++i) {
    Clock::time_point start = Clock::now();
    ui::checkPartial();
    search.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }

  std::printf("call-field keystroke (read, edit, partial check over %u entries, redraw, show)\n",
              static_cast<unsigned>(scoring::liveScore.dupes.count()));
  std::printf("  %-38s %28s   %28s   %s\n", "typed", "without known calls (us)",
              "with 60,000 known calls (us)", "ratio of medians");
  double worstRatio = 0, worstMedian = 0;
  for (std::size_t t = 0; t < std::size(kTypings); ++t) {
    double ratio = with[t].median / without[t].median;
    std::printf(
        "  %-38s median %5.1f p90 %5.1f p99 %5.1f   median %5.1f p90 %5.1f p99 %5.1f   %.2f\n",
        kTypings[t].label, without[t].median, without[t].p90, without[t].p99, with[t].median,
        with[t].p90, with[t].p99, ratio);
    if (t < 3)
      worstRatio = std::max(worstRatio, ratio), worstMedian = std::max(worstMedian, with[t].median);
  }
  std::printf("  goal             under 200 us (median)\n");
  std::printf(
      "  checkPartial alone over the logged calls, median %.1f us (%.0f %% of a keystroke)\n",
      percentile(search, 0.5), 100.0 * percentile(search, 0.5) / without[0].median);
  std::printf("  the known calls and their index: %zu kB for %zu calls, built in %.1f ms\n",
              knownBytes / 1024, knownCount, indexMillis);
  std::printf(
      "figure: keystroke median %.1f us; with 60,000 known calls at most %.1f us, ratio %.2f\n",
      without[0].median, worstMedian, worstRatio);
  platform::install(nullptr);
  return 0;
}
