// SPDX-License-Identifier: GPL-3.0-or-later
// How long the current tour has left, on row 14 at the right edge.
#pragma once

#include "platform/platform.h"

namespace kori::ui {

// Whole seconds left in the tour at minute:second of the hour: 599 at a
// tour's first second, 0 in its last.
int tourSecondsLeft(int minute, int second);

// "T3 4:56 left" at columns 68..79 of row 14 at now, yellow in the tour's
// last 60 seconds. Not drawn while the help covers it.
void showTourClock(const platform::CivilTime& now);
// The same by the clock now.
void showTourClock();

}  // namespace kori::ui
