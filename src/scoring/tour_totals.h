// Points, multipliers and the per-tour totals.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace kori::scoring {

inline constexpr int kTours = 7;  // the clock gives 1..6; the tables hold a 7th

struct TourCounts {
  std::uint16_t qsos = 0;
  std::uint16_t points = 0;
  std::uint16_t multipliers = 0;
};

struct TourTotals {
  std::array<TourCounts, kTours> tours;  // tour t is tours[t - 1]
  TourCounts sum;                        // incremented with the tours, never recomputed
};

// flags[e - 1][t - 1] is 1 once entity e counted as multiplier in tour t.
struct WorkedFlags {
  std::array<std::array<std::uint8_t, kTours>, 500> flags;
};

extern TourTotals tourTotals;
extern WorkedFlags workedFlags;

// What scoring one QSO gives its log line.
struct QsoScore {
  std::uint8_t qsoPoints = 0;
  ShortString<4> entityText = "    ";  // short name when a new multiplier
  ShortString<2> pointsText = " 0";
};

// Scores a QSO that is not a dupe and adds it to the totals.
// REQUIRES: 1 <= tour <= 7.
QsoScore scoreQso(std::string_view callsign, std::uint8_t tour);
// Zeroes the totals and flags, empties the QSO store, clears the dupe table.
void resetScoring();
// Total points times total multipliers, in 32 bits.
std::uint32_t finalScore();

}  // namespace kori::scoring
