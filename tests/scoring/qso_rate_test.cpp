// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/qso_rate.h"

#include <gtest/gtest.h>

#include <vector>

namespace kori::scoring {
namespace {

TEST(QsoRateTest, UtcMinuteCountsFromTheEpoch) {
  EXPECT_EQ(utcMinute(1970, 1, 1, 0, 1), 1);
  EXPECT_EQ(utcMinute(2000, 2, 29, 0, 0), 15863040);  // a leap day
  EXPECT_EQ(utcMinute(2024, 1, 14, 18, 5), 28420925);
  EXPECT_EQ(utcMinute(2025, 1, 1, 0, 0) - utcMinute(2024, 12, 31, 23, 59), 1);
}

TEST(QsoRateTest, WindowsEndAtTheMinuteNow) {
  const UtcMinute now = utcMinute(2024, 1, 14, 18, 30);
  const struct {
    const char* what;
    std::vector<UtcMinute> minutes;
    std::uint32_t lastTen, lastHour;
  } cases[] = {
      {"no QSOs", {}, 0, 0},
      {"one this minute", {now}, 6, 1},
      {"the oldest minute of each window", {now - 9, now - 59}, 6, 2},
      {"just out of each window", {now - 10, now - 60}, 0, 1},
      {"a clock set back: later QSOs wait", {now + 1, now + 30}, 0, 0},
      {"out of time order, as an edited log", {now - 30, now, now - 5, now - 61}, 12, 3},
  };
  for (const auto& c : cases) {
    QsoRate rate;
    for (UtcMinute minute : c.minutes) countQsoAt(rate, minute);
    RateFigures figures = rateAt(rate, now);
    EXPECT_EQ(figures.lastTenMinutes, c.lastTen) << c.what;
    EXPECT_EQ(figures.lastHour, c.lastHour) << c.what;
  }
}

}  // namespace
}  // namespace kori::scoring
