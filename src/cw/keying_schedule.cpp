#include "cw/keying_schedule.h"

#include <algorithm>

#include "platform/platform.h"

namespace kori::cw {

KeyingSchedule startSchedule() { return KeyingSchedule{platform::current().nowMicros(), false}; }

void waitFor(KeyingSchedule& schedule, std::int64_t micros, KeyerHost& host) {
  schedule.interrupted = false;  // whatever ran before is absorbed by this interval
  schedule.deadline += micros;
  std::int64_t now = platform::current().nowMicros();
  if (now >= schedule.deadline) {
    schedule.deadline = now;
    return;
  }
  host.showScreen();
  platform::current().waitUntil(schedule.deadline, false);
}

void catchUp(KeyingSchedule& schedule) {
  if (!schedule.interrupted) return;
  schedule.interrupted = false;
  schedule.deadline = std::max(schedule.deadline, platform::current().nowMicros());
}

}  // namespace kori::cw
