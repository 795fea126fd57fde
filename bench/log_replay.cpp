// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up replay of a 4000-QSO log: the time from the own-callsign Enter to
// the sent-number prompt (own entity, backup, fresh log, replay, syncs, the
// renames), on real files in a temporary folder. Goal: under 100 ms.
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
#include "log/qso_store.h"
#include "platform/fake/fake_platform.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"
#include "synthetic_contest.h"

namespace {

using namespace kori;

constexpr int kRuns = 15;
constexpr int kQsos = bench::kSyntheticQsos;

// The old log is there: the load only tells that it replays it.
struct QuietLoad final : log::LoadMessages {
  bool oldLogNotFound(const std::string&) override { return true; }
  void replayingOldLog() override {}
};

}  // namespace

int main() {
  platform::FakePlatform fake;
  platform::install(&fake);
  char pattern[] = "/tmp/zt-kori-bench-XXXXXX";
  std::filesystem::path folder = ::mkdtemp(pattern);
  std::filesystem::current_path(folder);

  bench::writeSyntheticContest();

  QuietLoad messages;
  std::vector<double> milliseconds;
  std::uint16_t replayed = 0;
  for (int run = 0; run < kRuns; ++run) {
    bench::resetToStartUp();
    auto start = std::chrono::steady_clock::now();
    scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, bench::kSyntheticCall);
    log::loadLog(messages);
    auto end = std::chrono::steady_clock::now();
    milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    replayed = contest::state.qsoCount;
  }
  std::sort(milliseconds.begin(), milliseconds.end());
  auto logSize = std::filesystem::file_size("AB1AA.log");

  std::printf("start-up replay of a %d-QSO log (%ju bytes, %u records kept), %d runs:\n", kQsos,
              static_cast<std::uintmax_t>(logSize), static_cast<unsigned>(replayed), kRuns);
  std::printf("  median %.2f ms, fastest %.2f ms, slowest %.2f ms (goal: under 100 ms)\n",
              milliseconds[kRuns / 2], milliseconds.front(), milliseconds.back());

  std::filesystem::current_path("/");
  std::filesystem::remove_all(folder);
  platform::install(nullptr);
  return 0;
}
