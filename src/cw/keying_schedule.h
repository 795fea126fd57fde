// SPDX-License-Identifier: GPL-3.0-or-later
// The time line of one transmission (a message send or a keyboard sender
// run), kept on absolute deadlines of the platform's monotonic clock.
//
// A key-down always lasts its full length from its own edge: a late edge (an
// overshot wait, a keystroke handled just before it) never shortens it, and
// nothing done after the edge moves its end. Its end is set early by the
// machine's usual wake-up lateness (at most 0.25 ms), which the key-up then
// takes, so the length on the line is exact within the wake-ups' jitter. Silences keep the time
// line: a silence ends a fixed time after the previous deadline, not after the moment it began, so
// the small lateness of every wake-up, line write and screen update is caught up there and a long
// message does not drift. A silence gives at most a quarter of itself to that; a larger lag (a wait
// that overshot by much, work outside the schedule) is not caught up and the time line goes on from
// the key-up, so a gap is never squashed.
#pragma once

#include <array>
#include <cstdint>

#include "cw/keyer.h"

namespace kori::cw {

struct KeyingSchedule {
  std::int64_t deadline = 0;     // monotonic microseconds at which the current interval is due
  std::int64_t keyUpAt = 0;      // the end of the key-down begun last: its edge plus its length
  std::int64_t silentSince = 0;  // when the key last went up (or PTT went on)
  std::int64_t silenceDue = 0;   // the length the silence since then is due to have
  // Work outside the schedule ran since the last interval began (a keystroke
  // handled right before a key-down, a key waited for): the next key-down
  // starts the time line anew instead of catching up.
  bool interrupted = false;
  // PTT is on. A transmission started inside this one (a message from the
  // keyboard sender) leaves the line idle: the next key-down raises PTT and
  // waits the lead again.
  bool pttOn = true;
  std::int64_t leadMicros = 0;  // the PTT lead of this transmission
  // How late the last key-ups' wakes came (up to 0.25 ms each): a key-down's
  // end is set their median earlier, so the length on the line comes out
  // exact (within the wake-ups' jitter) rather than one wake-up long.
  std::array<std::int64_t, 8> keyUpLateness{};
  std::size_t nextLateness = 0;
};

// A schedule whose first interval starts now, with PTT on since now.
KeyingSchedule startSchedule(std::int64_t leadMicros = 0);

// The key goes down now (the line write follows at once): the key-down ends
// `micros` after now, less the usual lateness of the recent key-up wakes,
// which its end will take too, however late this edge came. (The caller shows the screen before the
// edge, leaving nothing to do inside the key-down that could stretch it.)
void startKeyDown(KeyingSchedule& schedule, std::int64_t micros);

// Sleeps to the end of the key-down begun last; the key goes up right after.
void waitKeyDown(KeyingSchedule& schedule);

// A silence of `micros` on the time line, the screen shown first: it ends
// `micros` after the previous deadline, catching up a lag of up to a quarter
// of the silence since the key went up; a larger lag is dropped and the
// silence keeps its full length from the key-up. When its end has already
// passed (a keystroke took longer), returns at once and the schedule goes on
// from now.
void waitSilence(KeyingSchedule& schedule, std::int64_t micros, KeyerHost& host);

}  // namespace kori::cw
