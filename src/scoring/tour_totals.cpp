// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/tour_totals.h"

namespace kori::scoring {

std::uint32_t finalScore(const TourTotals& totals) {
  return static_cast<std::uint32_t>(totals.sum.points) * totals.sum.multipliers;
}

}  // namespace kori::scoring
