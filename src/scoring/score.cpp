// SPDX-License-Identifier: GPL-3.0-or-later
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
    result.qsoPoints = pointsOfEntity(entities, own, entity);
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

std::uint8_t pointsOfEntity(const EntityTable& entities, const OwnStation& own,
                            std::uint16_t entity) {
  if (entity == 0) return 0;
  if (entity == own.entity) return 1;
  return entityContinent(entities, entity) == own.continent ? 2 : 3;
}

QsoPreview previewQso(const Score& score, const EntityTable& entities, const OwnStation& own,
                      std::string_view callsign, std::uint8_t tour) {
  QsoPreview preview;
  preview.entity = resolveEntity(entities, dupeKey(callsign).view());
  if (preview.entity == 0) return preview;
  preview.shortName = entityShortName(entities, preview.entity);
  preview.points = pointsOfEntity(entities, own, preview.entity);
  preview.newMultiplier = score.worked.flags[preview.entity - 1][tour - 1] == 0;
  return preview;
}

void resetScoring() {
  // In place: a fresh Score built on the stack and copied over would touch
  // every page of the dupe table, and a contest only ever reads its entries
  // up to the count.
  clearDupeTable(liveScore.dupes);
  liveScore.totals = TourTotals{};
  liveScore.worked = WorkedFlags{};
  liveScore.rate.minutes.clear();
  liveScore.stations = WorkedStations{};
  liveScore.dupesByTour = {};
  contest::state.qsoCount = 0;
}

}  // namespace kori::scoring
