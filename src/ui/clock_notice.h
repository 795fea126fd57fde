// SPDX-License-Identifier: GPL-3.0-or-later
// A notice on the bottom row while the PC clock, which the tours are cut by,
// cannot be trusted.
#pragma once

#include <cstdint>
#include <string>

#include "platform/platform.h"

namespace kori::ui {

// The clock is looked at once on the main screen and then every 5 minutes.
inline constexpr std::int64_t kClockCheckMicros = 5 * 60 * 1'000'000LL;

struct ClockCheck {
  std::int64_t nextCheckMicros = 0;  // monotonic; 0 = at once
};

extern ClockCheck clockCheck;

// The notice for a clock state, at most 32 characters: "Clock not
// synchronised", "Clock off by up to 2.5 s" past a second; empty otherwise.
std::string clockNoticeText(const platform::ClockSync& sync);

// Asks the platform when a check is due and shows, keeps or clears the
// clock's notice among the bottom row's (bottom_notice.h). Nothing else
// changes; the window in use stays.
void checkClockWhenDue();

}  // namespace kori::ui
