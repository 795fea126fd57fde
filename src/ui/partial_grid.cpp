// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/partial_grid.h"

#include <optional>

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "scoring/known_calls.h"
#include "scoring/score.h"
#include "ui/sent_before.h"
#include "ui/under_grid_row.h"

namespace kori::ui {
namespace {

using contest::state;

constexpr int kBlue = 1, kRed = 4, kLightGrey = 7, kLightCyan = 11, kLightRed = 12, kYellow = 14;
constexpr int kGridRows = 6;

void drawDupeMarker() {
  console::openPanel(44, 23, 49, 23, kRed, kYellow);
  console::writeText(" DUPE");
}

void drawMatchCell(int n, const scoring::PartialCell& cell) {
  drawGridCell(n, cell.key, cell.known ? kLightCyan : cell.workedThisTour ? kLightRed : kLightGrey);
}

}  // namespace

void drawGridCell(int n, std::string_view text, int colour) {
  int x = 3 + 9 * (n / kGridRows);
  int y = 7 + n % kGridRows;
  console::openPanel(x, y, x + 8, y, kBlue, colour);
  console::writeText(text);
}

void checkPartial() {
  clearGrid();
  // First the row under the grid, and the still-to-work list in the grid
  // while the field is empty: the grid's last cell drawn keeps the cursor.
  showSentBefore();
  std::optional<scoring::PartialMatches> found = scoring::findPartialMatches(
      scoring::liveScore.dupes, state.callField.view(), state.currentTour);
  if (found) {
    scoring::addKnownMatches(scoring::knownCalls, scoring::liveScore.dupes, state.callField.view(),
                             *found);
    // Drawn in table order: the marker when the scan meets the dupe's entry.
    int n = 0;
    auto drawCellsUpTo = [&](int end) {
      for (; n < end; ++n) drawMatchCell(n, found->cells[static_cast<std::size_t>(n)]);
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
