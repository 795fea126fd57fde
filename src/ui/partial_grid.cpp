// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/partial_grid.h"

#include <optional>

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "scoring/known_calls.h"
#include "scoring/score.h"

namespace kori::ui {
namespace {

using contest::state;

constexpr int kBlue = 1, kRed = 4, kLightGrey = 7, kLightCyan = 11, kLightRed = 12, kYellow = 14;
constexpr int kGridRows = 6;

void drawDupeMarker() {
  console::openPanel(44, 23, 49, 23, kRed, kYellow);
  console::writeText(" DUPE");
}

// Cell n of the grid: five columns of six rows, filled column by column.
void drawGridCell(int n, const scoring::PartialCell& cell) {
  int x = 3 + 9 * (n / kGridRows);
  int y = 7 + n % kGridRows;
  int colour = cell.known ? kLightCyan : cell.workedThisTour ? kLightRed : kLightGrey;
  console::openPanel(x, y, x + 8, y, kBlue, colour);
  console::writeText(cell.key);
}

}  // namespace

void showEmptyFieldGrid() {}

void checkPartial() {
  console::openPanel(3, 6, 49, 12, kBlue, kLightGrey);
  if (state.callField.empty()) showEmptyFieldGrid();
  std::optional<scoring::PartialMatches> found = scoring::findPartialMatches(
      scoring::liveScore.dupes, state.callField.view(), state.currentTour);
  if (found) {
    scoring::addKnownMatches(scoring::knownCalls, scoring::liveScore.dupes, state.callField.view(),
                             *found);
    // Drawn in table order: the marker when the scan meets the dupe's entry.
    int n = 0;
    auto drawCellsUpTo = [&](int end) {
      for (; n < end; ++n) drawGridCell(n, found->cells[static_cast<std::size_t>(n)]);
    };
    if (found->dupe) {
      drawCellsUpTo(found->cellsBeforeDupe);
      drawDupeMarker();
    }
    drawCellsUpTo(found->cellCount);
    state.dupeFlag = found->dupe;
  }
  if (!state.dupeFlag) console::openPanel(44, 23, 49, 23, kBlue, kBlue);
}

}  // namespace kori::ui
