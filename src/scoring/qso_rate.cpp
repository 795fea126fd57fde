// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/qso_rate.h"

#include <chrono>

namespace kori::scoring {

UtcMinute utcMinute(int year, int month, int day, int hour, int minute) {
  using namespace std::chrono;
  const sys_days date{std::chrono::year{year} / month / day};
  return date.time_since_epoch().count() * 24 * 60 + hour * 60 + minute;
}

void countQsoAt(QsoRate& rate, UtcMinute minute) { rate.minutes.push_back(minute); }

RateFigures rateAt(const QsoRate& rate, UtcMinute now) {
  std::uint32_t lastTen = 0, lastSixty = 0;
  for (UtcMinute minute : rate.minutes) {
    if (minute > now) continue;
    if (minute > now - 10) ++lastTen;
    if (minute > now - 60) ++lastSixty;
  }
  return {lastTen * 6, lastSixty};
}

}  // namespace kori::scoring
