// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/tour_clock.h"

#include <string>

#include "base/text.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "contest/rules.h"

namespace kori::ui {
namespace {

constexpr int kBlue = 1, kLightGrey = 7, kYellow = 14;
constexpr int kRow = 14, kFirstColumn = 68, kWindowEnd = 80;
constexpr int kTourSeconds = 600, kLastMinute = 60;

}  // namespace

int tourSecondsLeft(int minute, int second) {
  return kTourSeconds - 1 - (minute % 10 * 60 + second);
}

void showTourClock() { showTourClock(console::utcNow()); }

void showTourClock(const platform::CivilTime& now) {
  if (contest::state.helpShown) return;
  const int left = tourSecondsLeft(now.minute, now.second);
  // By the minute of the clock, as the tours are cut, not by the last commit.
  const int tour = contest::tourOfMinute(now.minute);
  console::openPanel(kFirstColumn, kRow, kWindowEnd, kRow, kBlue,
                     left < kLastMinute ? kYellow : kLightGrey);
  console::writeText(std::string("T").append(std::to_string(tour)) + " " +
                     std::to_string(left / 60) + ":" +
                     base::twoDigits(static_cast<unsigned>(left % 60)) + " left");
}

}  // namespace kori::ui
