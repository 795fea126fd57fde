// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/contest_summary.h"

#include <algorithm>

#include "base/text.h"

namespace kori::scoring {
namespace {

constexpr char kHalfBlock = '\xDC', kFullBlock = '\xDB', kAsciiStep = '#';
constexpr int kTourMinutes = 10;
constexpr std::size_t kRightColumn = 34;  // where the rates stand beside the table
constexpr int kLabelWidth = 4;            // the step values left of the bars

std::string tableRow(std::string_view label, const TourCounts& counts, unsigned dupes) {
  std::string row(label);
  row.resize(4, ' ');
  row += base::rightAligned(counts.qsos, 6) + base::rightAligned(counts.points, 6) +
         base::rightAligned(counts.multipliers, 6) + base::rightAligned(dupes, 7);
  return row;
}

std::string rateText(std::string_view label, std::uint32_t perHour) {
  return std::string(label) + base::rightAligned(perHour, 5) + "/h";
}

void besideTable(std::string& row, const std::string& text) {
  row.resize(kRightColumn, ' ');
  row += text;
}

// The best count of QSOs in ten minutes in a row, over every minute counted.
std::uint32_t bestTenMinuteCount(std::vector<UtcMinute> minutes) {
  std::sort(minutes.begin(), minutes.end());
  std::uint32_t best = 0;
  std::size_t first = 0;
  for (std::size_t last = 0; last < minutes.size(); ++last) {
    while (minutes[first] <= minutes[last] - kTourMinutes) ++first;
    best = std::max<std::uint32_t>(best, static_cast<std::uint32_t>(last - first + 1));
  }
  return best;
}

// The minute marks under the bars: a bar at each tour's first minute and its
// number after it.
std::string boundaryLine() {
  std::string line(kLabelWidth, ' ');
  for (int minute = 0; minute < kMinutesInHour; ++minute) {
    const int inTour = minute % kTourMinutes;
    if (inTour == 0) {
      line += '|';
    } else if (inTour == 1) {
      line += 'T';
    } else if (inTour == 2) {
      line += static_cast<char>('1' + minute / kTourMinutes);
    } else {
      line += ' ';
    }
  }
  while (line.back() == ' ') line.pop_back();
  return line;
}

}  // namespace

UtcMinute lastQsoMinute(const QsoRate& rate) {
  if (rate.minutes.empty()) return 0;
  return *std::max_element(rate.minutes.begin(), rate.minutes.end());
}

ContestSummary summarize(const Score& score, UtcMinute now) {
  ContestSummary summary;
  for (int tour = 1; tour <= contest::kContestTours; ++tour) {
    summary.tours[tour - 1] = score.totals.tours[tour - 1];
    summary.dupes[tour - 1] = score.dupesByTour[tour - 1];
  }
  summary.sum = score.totals.sum;
  for (std::uint16_t dupes : score.dupesByTour) summary.dupeSum += dupes;
  summary.claimedScore = finalScore(score.totals);
  summary.bestTenMinutes = bestTenMinuteCount(score.rate.minutes) * 6;
  summary.rate = rateAt(score.rate, now);
  for (UtcMinute minute : score.rate.minutes) {
    const auto ofHour =
        static_cast<std::size_t>((minute % kMinutesInHour + kMinutesInHour) % kMinutesInHour);
    ++summary.perMinute[ofHour];
  }
  return summary;
}

std::vector<std::string> summaryLines(const ContestSummary& summary, BarStyle style,
                                      int chartRows) {
  std::vector<std::string> lines;
  lines.push_back("Tour  QSOs   Pts  Mult  Dupes");
  for (int tour = 1; tour <= contest::kContestTours; ++tour) {
    lines.push_back(tableRow(std::string("T").append(std::to_string(tour)), summary.tours[tour - 1],
                             summary.dupes[tour - 1]));
  }
  lines.push_back(tableRow("Sum", summary.sum, summary.dupeSum));
  besideTable(lines[1], rateText("Best 10 min", summary.bestTenMinutes));
  besideTable(lines[2], rateText("Last 10 min", summary.rate.lastTenMinutes));
  besideTable(lines[3], rateText("Last 60 min", summary.rate.lastHour));
  besideTable(lines[5], "Score " + std::to_string(summary.claimedScore));

  // Each step one QSO while the tallest bar fits, else as many as make it fit.
  const int stepsPerRow = style == BarStyle::blocks ? 2 : 1;
  const int mostSteps = std::max(1, chartRows) * stepsPerRow;
  const int tallest = *std::max_element(summary.perMinute.begin(), summary.perMinute.end());
  const int perStep = std::max(1, (tallest + mostSteps - 1) / mostSteps);
  std::array<int, kMinutesInHour> steps{};
  for (int minute = 0; minute < kMinutesInHour; ++minute)
    steps[minute] = (summary.perMinute[minute] + perStep - 1) / perStep;
  const int tallestSteps = *std::max_element(steps.begin(), steps.end());
  const int rows = std::max(1, (tallestSteps + stepsPerRow - 1) / stepsPerRow);

  std::string title = "QSOs per minute";
  if (perStep > 1) title += ", each step " + std::to_string(perStep) + " QSOs";
  lines.push_back(title);
  for (int row = rows; row >= 1; --row) {
    std::string line =
        base::rightAligned(static_cast<unsigned>(row * stepsPerRow * perStep), kLabelWidth - 1) +
        " ";
    for (int minute = 0; minute < kMinutesInHour; ++minute) {
      const int above = steps[minute] - (row - 1) * stepsPerRow;  // steps from this row's foot
      if (above >= stepsPerRow) {
        line += style == BarStyle::blocks ? kFullBlock : kAsciiStep;
      } else if (above == 1) {
        line += kHalfBlock;
      } else {
        line += ' ';
      }
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    lines.push_back(line);
  }
  lines.push_back(boundaryLine());
  return lines;
}

}  // namespace kori::scoring
