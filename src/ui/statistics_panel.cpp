// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/statistics_panel.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "scoring/contest_summary.h"
#include "scoring/score.h"

namespace kori::ui {
namespace {

constexpr int kBlue = 1, kLightGrey = 7, kWhite = 15;
constexpr int kLeft = 2, kTop = 6, kRight = 79, kBottom = 24;
// Inside the frame: eight rows of table, the chart's title, its bars and
// the tour marks under them.
constexpr int kChartRows = 7;

}  // namespace

void showStatistics() {
  // The panel covers fields, grids and frames: the screen comes back whole.
  const console::ConsoleState saved = console::console;

  const platform::CivilTime now = console::utcNow();
  const scoring::ContestSummary summary = scoring::summarize(
      scoring::liveScore, scoring::utcMinute(now.year, now.month, now.day, now.hour, now.minute));
  console::openPanel(kLeft, kTop, kRight, kBottom, kBlue, kLightGrey);
  // A window one column wider than the panel: the frame's last corner is then
  // not the window's last cell, whose write would scroll it.
  console::setWindow(kLeft, kTop, kRight + 1, kBottom);
  console::drawFrame(1, 1, kRight - kLeft + 1, kBottom - kTop + 1, kWhite);
  console::setTextColor(kWhite);
  console::gotoXY(3, 1);
  console::writeText(" Statistics ");
  console::gotoXY(kRight - kLeft - 16, kBottom - kTop + 1);
  console::writeText(" Any key closes ");
  console::setTextColor(kLightGrey);
  int row = 2;
  for (const std::string& line :
       scoring::summaryLines(summary, scoring::BarStyle::blocks, kChartRows)) {
    console::gotoXY(3, row++);
    console::writeText(line);
  }

  console::readTypedKey();
  console::console = saved;
}

}  // namespace kori::ui
