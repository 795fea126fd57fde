// SPDX-License-Identifier: GPL-3.0-or-later
// A contest's score: the stations worked in each tour, the totals and the
// multipliers counted so far, and the scoring of one QSO into them.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/short_string.h"
#include "scoring/dupe_table.h"
#include "scoring/entity_table.h"
#include "scoring/qso_rate.h"
#include "scoring/tour_totals.h"
#include "scoring/worked_stations.h"

namespace kori::scoring {

// A fresh value is a contest without QSOs: the dupe table holds the sentinel.
struct Score {
  Score() = default;
  constexpr explicit Score(Unfilled unfilled) : dupes(unfilled) {}

  DupeTable dupes;
  TourTotals totals;
  WorkedFlags worked;
  QsoRate rate;  // every QSO counted, dupes too, at its logged minute
  WorkedStations stations;
  std::array<std::uint16_t, kTours> dupesByTour{};  // the dupes logged in each tour
};

// The running contest's score; resetScoring empties it before its first use.
extern Score liveScore;

// What scoring one QSO gives its log line.
struct QsoScore {
  std::uint8_t qsoPoints = 0;
  ShortString<4> entityText = "    ";  // short name when a new multiplier
  ShortString<2> pointsText = " 0";
};

// Scores a QSO that is not a dupe against the entity list and own station and
// adds its points and multiplier to the score; the caller counts the QSO.
// REQUIRES: 1 <= tour <= 7.
QsoScore scoreQso(Score& score, const EntityTable& entities, const OwnStation& own,
                  std::string_view callsign, std::uint8_t tour);

// Points of a QSO with the entity (0 = none): 1 own entity, 2 own continent,
// 3 elsewhere, 0 without an entity.
std::uint8_t pointsOfEntity(const EntityTable& entities, const OwnStation& own,
                            std::uint16_t entity);

// What a callsign would score if it were logged now, in the tour.
struct QsoPreview {
  std::uint16_t entity = 0;  // 0 = none
  ShortString<4> shortName = "    ";
  std::uint8_t points = 0;
  bool newMultiplier = false;  // the entity has not counted in the tour yet
};

// Looks the callsign up as the log will (padded to 12) without changing the
// score; the caller tells a dupe apart. REQUIRES: 1 <= tour <= 7.
QsoPreview previewQso(const Score& score, const EntityTable& entities, const OwnStation& own,
                      std::string_view callsign, std::uint8_t tour);

// The running contest counts again from nothing: a fresh score and an empty
// QSO store (its records are overwritten as QSOs are logged again).
void resetScoring();

}  // namespace kori::scoring
