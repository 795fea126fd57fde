#include "cw/keying_schedule.h"

#include <algorithm>

#include "console/console.h"

namespace kori::cw {

KeyingSchedule startSchedule() { return KeyingSchedule{console::nowMicros(), false}; }

void waitFor(KeyingSchedule& schedule, std::int64_t micros) {
  schedule.interrupted = false;  // whatever ran before is absorbed by this interval
  schedule.deadline += micros;
  std::int64_t now = console::nowMicros();
  if (now >= schedule.deadline) {
    schedule.deadline = now;
    return;
  }
  console::sleepUntil(schedule.deadline);
}

void catchUp(KeyingSchedule& schedule) {
  if (!schedule.interrupted) return;
  schedule.interrupted = false;
  schedule.deadline = std::max(schedule.deadline, console::nowMicros());
}

}  // namespace kori::cw
