// A contest's score: the stations worked in each tour, the totals and the
// multipliers counted so far, and the scoring of one QSO into them.
#pragma once

#include <cstdint>
#include <string_view>

#include "base/short_string.h"
#include "scoring/dupe_table.h"
#include "scoring/entity_table.h"
#include "scoring/tour_totals.h"

namespace kori::scoring {

// A fresh value is a contest without QSOs: the dupe table holds the sentinel.
struct Score {
  Score() = default;
  constexpr explicit Score(Unfilled unfilled) : dupes(unfilled) {}

  DupeTable dupes;
  TourTotals totals;
  WorkedFlags worked;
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

// The running contest counts again from nothing: a fresh score and an empty
// QSO store (its records are overwritten as QSOs are logged again).
void resetScoring();

}  // namespace kori::scoring
