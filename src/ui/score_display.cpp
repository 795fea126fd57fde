// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/score_display.h"

#include "console/console.h"
#include "console/screen.h"
#include "scoring/score.h"

namespace kori::ui {
namespace {

constexpr int kBlue = 1, kLightGrey = 7, kWhite = 15;
// Up to the tour clock at column 68; the window's last cell stays unwritten.
constexpr int kRow = 14, kFirstColumn = 53, kWindowEnd = 67;

}  // namespace

void showScore() {
  console::openPanel(kFirstColumn, kRow, kWindowEnd, kRow, kBlue, kLightGrey);
  console::writeText("Score ");
  console::setTextColor(kWhite);
  console::writeNumber(scoring::finalScore(scoring::liveScore.totals));
}

}  // namespace kori::ui
