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

#include "log/log_file.h"
#include "log/log_replay.h"
#include "log/log_rewrite.h"
#include "log/qso_store.h"
#include "platform/fake/fake_platform.h"
#include "scoring/dupe_table.h"
#include "scoring/entity_table.h"
#include "scoring/tour_totals.h"
#include "state/contest_state.h"

namespace {

using namespace kori;
using Clock = std::chrono::steady_clock;

constexpr int kQsos = 4000;
constexpr int kRuns = 15;
constexpr int kEntities = 340;

std::string prefixOf(int entity) {
  return {static_cast<char>('A' + entity / 26 % 26), static_cast<char>('A' + entity % 26)};
}

void writeEntityList() {
  std::ofstream file("DXCC.lst", std::ios::binary);
  for (int entity = 0; entity < kEntities; ++entity)
    file << static_cast<char>('1' + entity % 6) << ' ' << prefixOf(entity) << ",\r\n";
}

// 4000 QSOs over the hour; stations come back in later tours, some are dupes.
void writeLog() {
  std::ofstream file("AB1AA.log", std::ios::binary);
  file << "<START-OF-HEAD>\r\n<START-OF-LOG>\r\n";
  for (int n = 0; n < kQsos; ++n) {
    int minute = n * 60 / kQsos;
    int station = (n * 7919) % 1800;
    std::string call = prefixOf(station % kEntities) + std::to_string(station % 10) +
                       static_cast<char>('A' + station / 10 % 26) +
                       static_cast<char>('A' + station / 260);
    char line[128];
    std::snprintf(line, sizeof line,
                  "JAN.14.2024  3.5  CW  18:%02d  %-12s   599 %-4d  599 %-4d  %10s", minute,
                  call.c_str(), n + 1, (n * 31) % 999 + 1, "");
    file << line << "\r\n";
  }
}

void startUp() {
  state::contest = state::ContestState{};
  scoring::entityTable = scoring::EntityTable{};
  scoring::dupeTable = scoring::DupeTable{};
  scoring::tourTotals = scoring::TourTotals{};
  scoring::workedFlags = scoring::WorkedFlags{};
  log::qsoStore = log::QsoStore{};
  scoring::loadEntityTable();
  scoring::resetScoring();
  state::contest.qsoCapacity = 5000;
  state::contest.ownCall = "AB1AA";
  scoring::resolveOwnEntity();
}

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
  writeEntityList();
  writeLog();

  std::vector<double> replays, rewrites, ratios;
  for (int run = 0; run < kRuns; ++run) {
    startUp();
    Clock::time_point start = Clock::now();
    log::loadLog();
    replays.push_back(millisecondsSince(start));

    // The last QSO's callsign corrected, as the editor stores it.
    std::string record = log::qsoStore.records[kQsos - 1].str();
    record[16] = 'X';
    log::qsoStore.records[kQsos - 1] = record;
    start = Clock::now();
    log::rewriteLog();
    rewrites.push_back(millisecondsSince(start));
    ratios.push_back(rewrites.back() / replays.back());
  }
  std::sort(replays.begin(), replays.end());
  std::sort(rewrites.begin(), rewrites.end());
  std::sort(ratios.begin(), ratios.end());

  std::printf("rewrite of a %d-QSO log (%u records), %d runs:\n", kQsos,
              static_cast<unsigned>(state::contest.qsoCount), kRuns);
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
