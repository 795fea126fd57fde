// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/rate_display.h"

#include "console/console.h"
#include "console/screen.h"
#include "platform/platform.h"
#include "scoring/score.h"

namespace kori::ui {
namespace {

constexpr int kBlue = 1, kLightGrey = 7, kWhite = 15;
// After "  " + a callsign of up to 12 + " log:", which ends by column 20. The
// text ends at column 50; the window takes one more, as writing into a
// window's last cell scrolls it.
constexpr int kRateRow = 14, kFirstColumn = 25, kWindowEnd = 51;

void writeFigure(const char* label, std::uint32_t perHour) {
  console::setTextColor(kLightGrey);
  console::writeText(label);
  console::setTextColor(kWhite);
  console::writeNumber(perHour, 4);
  console::setTextColor(kLightGrey);
  console::writeText("/h");
}

}  // namespace

void showRate() {
  const platform::CivilTime now = console::utcNow();
  const scoring::RateFigures figures =
      scoring::rateAt(scoring::liveScore.rate,
                      scoring::utcMinute(now.year, now.month, now.day, now.hour, now.minute));
  console::openPanel(kFirstColumn, kRateRow, kWindowEnd, kRateRow, kBlue, kLightGrey);
  writeFigure("10 min", figures.lastTenMinutes);
  writeFigure("  60 min", figures.lastHour);
}

}  // namespace kori::ui
