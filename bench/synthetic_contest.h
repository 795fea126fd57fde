// SPDX-License-Identifier: GPL-3.0-or-later
// A contest the in-process log benchmarks share: an entity list of 340
// two-letter prefixes on six continents and a 4000-QSO log over the hour,
// written by the program's own log code, with stations worked again in later
// tours and some dupes; and the program's tables as they stand before the
// own-callsign Enter.
#pragma once

#include <fstream>
#include <string>

#include "contest/contest_state.h"
#include "log/log_file.h"
#include "log/qso_store.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"

namespace kori::bench {

inline constexpr int kSyntheticQsos = 4000;
inline constexpr int kSyntheticEntities = 340;
inline constexpr const char* kSyntheticCall = "AB1AA";

// Prefix of entity i: two letters, distinct for every entity.
inline std::string syntheticPrefix(int entity) {
  return {static_cast<char>('A' + entity / 26 % 26), static_cast<char>('A' + entity % 26)};
}

// The tables as a start finds them: entity list read, scoring reset.
inline void resetToStartUp() {
  contest::state = contest::ContestState{};
  scoring::entityTable = scoring::EntityTable{};
  scoring::ownStation = scoring::OwnStation{};
  scoring::liveScore = scoring::Score{};
  log::qsoStore = log::QsoStore{};
  scoring::loadEntityTable(scoring::entityTable);
  scoring::resetScoring();
  contest::state.qsoCapacity = 5000;
  contest::state.ownCall = kSyntheticCall;
}

// Writes DXCC.lst and AB1AA.log into the working folder.
// REQUIRES: a platform is installed.
inline void writeSyntheticContest() {
  {
    std::ofstream file("DXCC.lst", std::ios::binary);
    for (int entity = 0; entity < kSyntheticEntities; ++entity)
      file << static_cast<char>('1' + entity % 6) << ' ' << syntheticPrefix(entity) << ",\r\n";
  }
  resetToStartUp();
  contest::state.logBaseName = kSyntheticCall;
  scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, kSyntheticCall);
  log::writeLogHeader(std::string(kSyntheticCall) + ".log");
  for (int n = 0; n < kSyntheticQsos; ++n) {
    log::QsoFields fields;
    fields.date = "JAN.14.2024";
    int minute = n * 60 / kSyntheticQsos;
    fields.time = "18:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute);
    fields.tour = static_cast<std::uint8_t>(minute / 10 + 1);
    int station = (n * 7919) % 1800;
    fields.call = syntheticPrefix(station % kSyntheticEntities) + std::to_string(station % 10) +
                  static_cast<char>('A' + station / 10 % 26) +
                  static_cast<char>('A' + station / 260);
    fields.sent = std::to_string(n + 1);
    fields.rcvd = std::to_string((n * 31) % 999 + 1);
    log::writeLogLine(
        log::logQsoSteps(fields, scoring::liveScore, scoring::entityTable, scoring::ownStation)
            .line);
  }
  log::closeLog();
}

}  // namespace kori::bench
