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

#include "log/log_file.h"
#include "log/log_replay.h"
#include "log/qso_store.h"
#include "platform/fake/fake_platform.h"
#include "scoring/dupe_table.h"
#include "scoring/entity_table.h"
#include "scoring/tour_totals.h"
#include "state/contest_state.h"

namespace {

using namespace kori;

constexpr int kQsos = 4000;
constexpr int kRuns = 15;
constexpr int kEntities = 340;

// Prefix of entity i: two letters, distinct for every entity.
std::string prefixOf(int entity) {
  return {static_cast<char>('A' + entity / 26 % 26), static_cast<char>('A' + entity % 26)};
}

void writeEntityList() {
  std::ofstream file("DXCC.lst", std::ios::binary);
  for (int entity = 0; entity < kEntities; ++entity)
    file << static_cast<char>('1' + entity % 6) << ' ' << prefixOf(entity) << ",\r\n";
}

// A log as the program writes it: 4000 QSOs over the hour, stations worked
// again in later tours, some dupes.
void writeLog() {
  state::contest.ownCall = "AB1AA";
  state::contest.logBaseName = "AB1AA";
  state::contest.ownEntityName = "AB  ";
  log::writeLogHeader("AB1AA.log");
  for (int n = 0; n < kQsos; ++n) {
    log::QsoFields fields;
    fields.date = "JAN.14.2024";
    int minute = n * 60 / kQsos;
    fields.time = "18:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute);
    fields.tour = static_cast<std::uint8_t>(minute / 10 + 1);
    int station = (n * 7919) % 1800;
    fields.call = prefixOf(station % kEntities) + std::to_string(station % 10) +
                  static_cast<char>('A' + station / 10 % 26) +
                  static_cast<char>('A' + station / 260);
    fields.sent = std::to_string(n + 1);
    fields.rcvd = std::to_string((n * 31) % 999 + 1);
    log::writeLogLine(log::logQsoSteps(fields).line);
  }
  log::closeLog();
}

void resetProgramState() {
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
}

}  // namespace

int main() {
  platform::FakePlatform fake;
  platform::install(&fake);
  char pattern[] = "/tmp/zt-kori-bench-XXXXXX";
  std::filesystem::path folder = ::mkdtemp(pattern);
  std::filesystem::current_path(folder);

  writeEntityList();
  resetProgramState();
  writeLog();

  std::vector<double> milliseconds;
  std::uint16_t replayed = 0;
  for (int run = 0; run < kRuns; ++run) {
    resetProgramState();
    auto start = std::chrono::steady_clock::now();
    scoring::resolveOwnEntity();
    log::loadLog();
    auto end = std::chrono::steady_clock::now();
    milliseconds.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    replayed = state::contest.qsoCount;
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
