// SPDX-License-Identifier: GPL-3.0-or-later
// The rewrite of a 4000-QSO log after an edit, from the editor's leave key to
// the renamed, synced log (read back, rescore, temporary file, sync, rename),
// beside the start-up replay of the same log measured in the same run: the
// operator waits for the rewrite in the middle of the contest. Goal: the
// rewrite takes no longer than the replay (ratio at most 1), under 100 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "contest/contest_state.h"
#include "log/log_file.h"
#include "log/log_replay.h"
#include "log/log_rewrite.h"
#include "log/qso_store.h"
#include "platform/fake/fake_platform.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"
#include "synthetic_contest.h"

namespace {

using namespace kori;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 15;
constexpr int kQsos = bench::kSyntheticQsos;

// The old log is there: the load only tells that it replays it.
struct QuietLoad final : log::LoadMessages {
  bool oldLogNotFound(const std::string&) override { return true; }
  void replayingOldLog() override {}
};

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

int main() {
  platform::FakePlatform fake;
  platform::install(&fake);
  char pattern[] = "/tmp/zt-kori-bench-XXXXXX";
  std::filesystem::path folder = ::mkdtemp(pattern);
  std::filesystem::current_path(folder);
  bench::writeSyntheticContest();

  QuietLoad messages;
  std::vector<double> replays, rewrites, ratios;
  for (int run = 0; run < kRuns; ++run) {
    bench::resetToStartUp();
    scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, bench::kSyntheticCall);
    Clock::time_point start = Clock::now();
    log::loadLog(messages);
    replays.push_back(millisecondsSince(start));

    // The last QSO's callsign corrected, as the editor stores it.
    std::string record = log::qsoStore.records[kQsos - 1].str();
    record[16] = 'X';
    log::qsoStore.records[kQsos - 1] = record;
    start = Clock::now();
    contest::state.sentNumberText = log::rewriteLog();
    rewrites.push_back(millisecondsSince(start));
    ratios.push_back(rewrites.back() / replays.back());
  }
  std::sort(replays.begin(), replays.end());
  std::sort(rewrites.begin(), rewrites.end());
  std::sort(ratios.begin(), ratios.end());

  std::printf("rewrite of a %d-QSO log (%u records), %d runs:\n", kQsos,
              static_cast<unsigned>(contest::state.qsoCount), kRuns);
  std::printf("  rewrite median %.2f ms (fastest %.2f, slowest %.2f)\n", rewrites[kRuns / 2],
              rewrites.front(), rewrites.back());
  std::printf("  replay  median %.2f ms (fastest %.2f, slowest %.2f)\n", replays[kRuns / 2],
              replays.front(), replays.back());
  std::printf("  rewrite / replay median %.2f (goal: at most 1; rewrite under 100 ms)\n",
              ratios[kRuns / 2]);

  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  platform::install(nullptr);
  return 0;
}
