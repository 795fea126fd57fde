// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/call_in_hand.h"

#include <cstddef>
#include <string_view>

#include "console/console.h"
#include "contest/contest_state.h"
#include "scoring/score.h"

namespace kori::ui {
namespace {

using contest::state;

// Dimmer than a logged row's light grey, so the call in hand never reads as logged.
constexpr int kBlue = 1, kCyan = 3, kYellow = 14;
constexpr int kEntryRow = 23;
// The DXCC and Pts columns of the recent QSOs above.
constexpr int kEntityColumn = 40, kPointsColumn = 45;

void writeAt(int column, int width, int colour, std::string_view text) {
  console::setWindow(column, kEntryRow, column + width, kEntryRow);
  console::setBackground(kBlue);
  console::setTextColor(colour);
  console::writeText(text.substr(0, static_cast<std::size_t>(width)));
}

}  // namespace

void showCallInHand() {
  scoring::QsoPreview preview;
  if (!state.callField.empty()) {
    preview = scoring::previewQso(scoring::liveScore, scoring::entityTable, scoring::ownStation,
                                  state.callField.view(), state.currentTour);
  }
  const bool known = preview.entity != 0;
  // Windows one column wider than their text (a write into a window's last
  // cell scrolls it), written without clearing: the column after each text
  // belongs to the dupe marker.
  writeAt(kEntityColumn, 4, preview.newMultiplier ? kYellow : kCyan,
          known ? preview.shortName.view() : "    ");
  if (state.dupeFlag) return;  // the marker covers the points
  const char points[] = {' ', static_cast<char>('0' + preview.points)};
  writeAt(kPointsColumn, 2, kCyan, known ? std::string_view(points, 2) : "  ");
}

}  // namespace kori::ui
