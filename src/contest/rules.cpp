// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/rules.h"

#include "base/text.h"

namespace kori::contest {

int tourOfTime(std::string_view time) {
  if (time.size() < 5 || !base::isDigit(time[3]) || !base::isDigit(time[4])) return 0;
  int tour = (time[3] - '0') + 1;
  return tour <= kTours ? tour : 0;
}

std::uint8_t tourOfLoggedTime(std::string_view time) {
  int tour = tourOfTime(time);
  return static_cast<std::uint8_t>(tour == 0 ? 1 : tour);
}

}  // namespace kori::contest
