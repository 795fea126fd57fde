// SPDX-License-Identifier: GPL-3.0-or-later
#include "cw/keying_schedule.h"

#include <algorithm>

#include "platform/platform.h"

namespace kori::cw {
namespace {

platform::Platform& os() { return platform::current(); }

// A wake later than this is an overshoot, not the machine's usual lateness.
constexpr std::int64_t kMostUsualLateness = 250;

std::int64_t usualLateness(std::array<std::int64_t, 8> lateness) {
  auto middle = lateness.begin() + lateness.size() / 2;
  std::nth_element(lateness.begin(), middle, lateness.end());
  return *middle;
}

}  // namespace

KeyingSchedule startSchedule(std::int64_t leadMicros) {
  std::int64_t now = os().nowMicros();
  KeyingSchedule schedule;
  schedule.deadline = now;
  schedule.keyUpAt = now;
  schedule.silentSince = now;
  schedule.leadMicros = leadMicros;
  return schedule;
}

void startKeyDown(KeyingSchedule& schedule, std::int64_t micros) {
  std::int64_t edge = os().nowMicros();
  // Work outside the schedule is not caught up: the time line starts anew here.
  if (schedule.interrupted) schedule.deadline = std::max(schedule.deadline, edge);
  schedule.interrupted = false;
  schedule.deadline += micros;
  std::int64_t early = std::min(usualLateness(schedule.keyUpLateness), micros / 2);
  schedule.keyUpAt = edge + micros - early;
}

void waitKeyDown(KeyingSchedule& schedule) {
  std::int64_t now = os().nowMicros();
  if (now < schedule.keyUpAt) {
    os().waitUntil(schedule.keyUpAt, false);
    now = os().nowMicros();
    std::int64_t late = now - schedule.keyUpAt;
    if (late <= kMostUsualLateness) {
      auto& lateness = schedule.keyUpLateness;
      lateness[schedule.nextLateness++ % lateness.size()] = late;
    }
  }
  schedule.silentSince = now;
  schedule.silenceDue = 0;
}

void waitSilence(KeyingSchedule& schedule, std::int64_t micros, KeyerHost& host) {
  schedule.interrupted = false;  // whatever ran before is absorbed by this silence
  schedule.silenceDue += micros;
  std::int64_t onTime = schedule.deadline + micros;
  std::int64_t full = schedule.silentSince + schedule.silenceDue;
  schedule.deadline = full - onTime > schedule.silenceDue / 4 ? full : onTime;
  std::int64_t now = os().nowMicros();
  if (now >= schedule.deadline) {
    schedule.deadline = now;
    return;
  }
  host.showScreen();
  os().waitUntil(schedule.deadline, false);
}

}  // namespace kori::cw
