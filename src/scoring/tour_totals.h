// SPDX-License-Identifier: GPL-3.0-or-later
// The per-tour totals and the worked flags that the multipliers follow.
#pragma once

#include <array>
#include <cstdint>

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
  std::array<std::array<std::uint8_t, kTours>, 500> flags{};
};

// Total points times total multipliers, in 32 bits.
std::uint32_t finalScore(const TourTotals& totals);

}  // namespace kori::scoring
