// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO rate: how many QSOs were made in the last 10 and 60 minutes, each
// given as QSOs per hour.
#pragma once

#include <cstdint>
#include <vector>

namespace kori::scoring {

// Minutes since 1970-01-01 00:00 UTC.
using UtcMinute = std::int64_t;

UtcMinute utcMinute(int year, int month, int day, int hour, int minute);

// The minute of every QSO counted, in the order they were counted (a replayed
// log need not be in time order).
struct QsoRate {
  std::vector<UtcMinute> minutes;
};

void countQsoAt(QsoRate& rate, UtcMinute minute);

struct RateFigures {
  std::uint32_t lastTenMinutes = 0;  // QSOs of the last 10 minutes x 6
  std::uint32_t lastHour = 0;        // QSOs of the last 60 minutes
};

// The figures at the minute now; a window of n minutes holds the QSOs of
// minute now and the n - 1 before it. QSOs after now (a clock set back) count
// in neither.
RateFigures rateAt(const QsoRate& rate, UtcMinute now);

}  // namespace kori::scoring
