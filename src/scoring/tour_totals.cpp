#include "scoring/tour_totals.h"

#include "contest/contest_state.h"
#include "scoring/dupe_table.h"
#include "scoring/entity_table.h"

namespace kori::scoring {

TourTotals tourTotals;
WorkedFlags workedFlags;

QsoScore scoreQso(std::string_view callsign, std::uint8_t tour) {
  const contest::ContestState& s = contest::state;
  QsoScore score;
  TourCounts& counts = tourTotals.tours[tour - 1];
  std::uint16_t entity = resolveEntity(callsign);
  if (entity != 0) {
    if (entity == s.ownEntity) {
      score.qsoPoints = 1;
    } else if (entityContinent(entity) == s.ownContinent) {
      score.qsoPoints = 2;
    } else {
      score.qsoPoints = 3;
    }
    std::uint8_t& worked = workedFlags.flags[entity - 1][tour - 1];
    if (worked == 0) {
      worked = 1;
      score.entityText = entityShortName(entity);
      ++counts.multipliers;
      ++tourTotals.sum.multipliers;
    }
  }
  counts.points = static_cast<std::uint16_t>(counts.points + score.qsoPoints);
  tourTotals.sum.points = static_cast<std::uint16_t>(tourTotals.sum.points + score.qsoPoints);
  const char digits[] = {' ', static_cast<char>('0' + score.qsoPoints)};
  score.pointsText = std::string_view(digits, 2);
  return score;
}

void resetScoring() {
  tourTotals = TourTotals{};
  workedFlags = WorkedFlags{};
  contest::state.qsoCount = 0;  // the store's records are overwritten as QSOs are logged again
  clearDupeTable();
}

std::uint32_t finalScore() {
  return static_cast<std::uint32_t>(tourTotals.sum.points) * tourTotals.sum.multipliers;
}

}  // namespace kori::scoring
