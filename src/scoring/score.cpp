#include "scoring/score.h"

#include "contest/contest_state.h"

namespace kori::scoring {

// Zero until start-up empties it: the dupe table takes no memory before its
// entries are written.
constinit Score liveScore{Unfilled{}};

QsoScore scoreQso(Score& score, const EntityTable& entities, const OwnStation& own,
                  std::string_view callsign, std::uint8_t tour) {
  QsoScore result;
  TourTotals& totals = score.totals;
  TourCounts& counts = totals.tours[tour - 1];
  std::uint16_t entity = resolveEntity(entities, callsign);
  if (entity != 0) {
    if (entity == own.entity) {
      result.qsoPoints = 1;
    } else if (entityContinent(entities, entity) == own.continent) {
      result.qsoPoints = 2;
    } else {
      result.qsoPoints = 3;
    }
    std::uint8_t& worked = score.worked.flags[entity - 1][tour - 1];
    if (worked == 0) {
      worked = 1;
      result.entityText = entityShortName(entities, entity);
      ++counts.multipliers;
      ++totals.sum.multipliers;
    }
  }
  counts.points = static_cast<std::uint16_t>(counts.points + result.qsoPoints);
  totals.sum.points = static_cast<std::uint16_t>(totals.sum.points + result.qsoPoints);
  const char digits[] = {' ', static_cast<char>('0' + result.qsoPoints)};
  result.pointsText = std::string_view(digits, 2);
  return result;
}

void resetScoring() {
  // In place: a fresh Score built on the stack and copied over would touch
  // every page of the dupe table, and a contest only ever reads its entries
  // up to the count.
  clearDupeTable(liveScore.dupes);
  liveScore.totals = TourTotals{};
  liveScore.worked = WorkedFlags{};
  contest::state.qsoCount = 0;
}

}  // namespace kori::scoring
