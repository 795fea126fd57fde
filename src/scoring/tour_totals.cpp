#include "scoring/tour_totals.h"

namespace kori::scoring {

TourTotals tourTotals;
WorkedFlags workedFlags;

QsoScore scoreQso(std::string_view, std::uint8_t) { return {}; }
void resetScoring() {}
std::uint32_t finalScore() {
  return static_cast<std::uint32_t>(tourTotals.sum.points) * tourTotals.sum.multipliers;
}

}  // namespace kori::scoring
