// SPDX-License-Identifier: GPL-3.0-or-later
// The hour's figures and their text: the table, the rates and the chart.
#include "scoring/contest_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kori::scoring {
namespace {

const UtcMinute kHour = utcMinute(2024, 1, 14, 18, 0);

TEST(ContestSummaryTest, BestTenMinutesIsTheBusiestRunOfTenMinutes) {
  auto score = std::make_unique<Score>();
  // 3 QSOs in 18:00..18:09, then 5 in 18:20..18:29 (one at each end), one at 18:45.
  for (UtcMinute minute : {0, 4, 9, 20, 22, 22, 25, 29, 45})
    countQsoAt(score->rate, kHour + minute);
  const ContestSummary summary = summarize(*score, kHour + 50);
  EXPECT_EQ(summary.bestTenMinutes, 5u * 6);
  EXPECT_EQ(summary.rate.lastTenMinutes, 6u);  // 18:45 alone in 18:41..18:50
  EXPECT_EQ(summary.rate.lastHour, 9u);
  EXPECT_EQ(summary.perMinute[22], 2);
  EXPECT_EQ(summary.perMinute[1], 0);
}

TEST(ContestSummaryTest, TheTableCarriesTheToursDupesAndScore) {
  auto score = std::make_unique<Score>();
  score->totals.tours[0] = {4, 9, 2};
  score->totals.tours[2] = {2, 3, 1};
  score->totals.sum = {6, 12, 3};
  score->dupesByTour[0] = 1;
  const std::vector<std::string> lines =
      summaryLines(summarize(*score, kHour), BarStyle::ascii, 20);
  EXPECT_EQ(lines[0], "Tour  QSOs   Pts  Mult  Dupes");
  EXPECT_EQ(lines[1], "T1       4     9     2      1     Best 10 min    0/h");
  EXPECT_EQ(lines[3], "T3       2     3     1      0     Last 60 min    0/h");
  EXPECT_EQ(lines[5], "T5       0     0     0      0     Score 36");
  EXPECT_EQ(lines[7], "Sum      6    12     3      1");
}

// The chart's rows for QSOs per minute, top row first, without the labels.
std::vector<std::string> barsOf(const std::vector<std::string>& lines) {
  std::vector<std::string> bars;
  for (std::size_t i = 9; i + 1 < lines.size(); ++i) {
    std::string bar = lines[i].substr(4);
    bar.resize(60, ' ');
    bars.push_back(bar);
  }
  return bars;
}

TEST(ContestSummaryTest, BarsStandOnePerMinuteInStepsOfHalfAndFullBlocks) {
  auto score = std::make_unique<Score>();
  for (int i = 0; i < 3; ++i) countQsoAt(score->rate, kHour);       // minute 0: 3
  countQsoAt(score->rate, kHour + 11);                              // minute 11: 1
  for (int i = 0; i < 4; ++i) countQsoAt(score->rate, kHour + 59);  // minute 59: 4
  const ContestSummary summary = summarize(*score, kHour + 59);

  const std::vector<std::string> blocks = summaryLines(summary, BarStyle::blocks, 10);
  EXPECT_EQ(blocks[8], "QSOs per minute");
  std::vector<std::string> bars = barsOf(blocks);
  ASSERT_EQ(bars.size(), 2u) << "4 QSOs are two rows of two steps";
  EXPECT_EQ(bars[0], std::string("\xDC").append(58, ' ') + "\xDB");
  EXPECT_EQ(bars[1], std::string("\xDB").append(10, ' ') + "\xDC" + std::string(47, ' ') + "\xDB");
  EXPECT_EQ(blocks[9].substr(0, 4), "  4 ") << "a row is labelled with its top step";
  EXPECT_EQ(blocks.back(), "    |T1       |T2       |T3       |T4       |T5       |T6");

  bars = barsOf(summaryLines(summary, BarStyle::ascii, 20));
  ASSERT_EQ(bars.size(), 4u);
  EXPECT_EQ(bars[0], std::string(59, ' ') + "#");
  EXPECT_EQ(bars[1], std::string("#").append(58, ' ') + "#");
  EXPECT_EQ(bars[3], std::string("#").append(10, ' ') + "#" + std::string(47, ' ') + "#");
}

TEST(ContestSummaryTest, ATallBarScalesTheStepsToFitTheRows) {
  auto score = std::make_unique<Score>();
  for (int i = 0; i < 9; ++i) countQsoAt(score->rate, kHour + 30);
  countQsoAt(score->rate, kHour + 31);
  const std::vector<std::string> lines =
      summaryLines(summarize(*score, kHour + 31), BarStyle::ascii, 3);
  EXPECT_EQ(lines[8], "QSOs per minute, each step 3 QSOs");
  const std::vector<std::string> bars = barsOf(lines);
  ASSERT_EQ(bars.size(), 3u);
  EXPECT_EQ(bars[0].substr(30, 2), "# ");
  EXPECT_EQ(bars[2].substr(30, 2), "##") << "one QSO still shows as a step";
  EXPECT_EQ(lines[9].substr(0, 4), "  9 ");
}

}  // namespace
}  // namespace kori::scoring
