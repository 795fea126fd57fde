// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/still_to_work.h"

#include <string>

#include "contest/contest_state.h"
#include "scoring/score.h"
#include "scoring/worked_stations.h"
#include "ui/partial_grid.h"
#include "ui/under_grid_row.h"

namespace kori::ui {
namespace {

using contest::state;

constexpr int kBlue = 1, kLightGreen = 10;

}  // namespace

void toggleStillToWork() {
  state.stillToWorkShown = !state.stillToWorkShown;
  if (!state.callField.empty()) return;  // the typed call's grid stays
  clearGrid();
  showStillToWork();
}

void showStillToWork() {
  if (!state.stillToWorkShown) {
    writeUnderGrid("", kBlue);
    return;
  }
  clearGrid();
  const scoring::StillToWorkList list =
      scoring::stillToWork(scoring::liveScore.stations, state.currentTour);
  for (int n = 0; n < list.cellCount; ++n)
    drawGridCell(n, list.cells[static_cast<std::size_t>(n)], kLightGreen);
  writeUnderGrid("Still to work: " + std::to_string(list.total), kLightGreen);
}

}  // namespace kori::ui
