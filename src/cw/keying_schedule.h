// The time line of one transmission (a message send or a keyboard sender
// run), kept on absolute deadlines of the platform's monotonic clock: each
// interval ends a fixed time after the previous deadline, not after the
// moment the waiting began, so line writes, screen updates and keystroke
// handling never stretch an element or a gap, and a long message does not
// drift.
#pragma once

#include <cstdint>

#include "cw/keyer.h"

namespace kori::cw {

struct KeyingSchedule {
  std::int64_t deadline = 0;  // monotonic microseconds at which the current interval ends
  // Work outside the schedule ran since the last wait (a keystroke handled
  // right before a key-down, a blocking key read): the next key-down may be late.
  bool interrupted = false;
};

// A schedule whose first interval starts now.
KeyingSchedule startSchedule();

// Ends the next interval `micros` after the previous deadline and sleeps
// until then, the screen shown first. When that time has already passed,
// returns at once and the schedule goes on from now: the next edge comes as
// soon as possible.
void waitFor(KeyingSchedule& schedule, std::int64_t micros, KeyerHost& host);

// Right before a key-down: if work outside the schedule made it late, the
// schedule goes on from now, so the element keyed next keeps its full length.
void catchUp(KeyingSchedule& schedule);

}  // namespace kori::cw
