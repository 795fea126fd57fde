// SPDX-License-Identifier: GPL-3.0-or-later
// The hour at a glance: per tour the QSOs, points, multipliers and dupes, the
// rates, and the QSOs of every minute as a bar chart. One text serves the
// statistics panel and the export command's summary.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "contest/rules.h"
#include "scoring/qso_rate.h"
#include "scoring/score.h"

namespace kori::scoring {

inline constexpr int kMinutesInHour = 60;

struct ContestSummary {
  std::array<TourCounts, contest::kContestTours> tours{};
  std::array<std::uint16_t, contest::kContestTours> dupes{};
  TourCounts sum;
  std::uint32_t dupeSum = 0;
  std::uint32_t claimedScore = 0;
  std::uint32_t bestTenMinutes = 0;  // the best 10 minutes in a row, as QSOs per hour
  RateFigures rate;                  // at the minute the summary is taken
  std::array<std::uint16_t, kMinutesInHour> perMinute{};  // by the minute of the hour
};

// The score's figures at the minute now.
ContestSummary summarize(const Score& score, UtcMinute now);

// The latest minute a QSO was counted at, for a log looked at afterwards.
UtcMinute lastQsoMinute(const QsoRate& rate);

// How the bars are drawn: code page 437 half and full blocks, two steps a
// row, or '#' for each step.
enum class BarStyle { blocks, ascii };

// The table and the chart as lines of code page 437 text, no line longer than
// 76; the chart takes chartRows rows at most and scales its steps to fit.
std::vector<std::string> summaryLines(const ContestSummary& summary, BarStyle style, int chartRows);

}  // namespace kori::scoring
