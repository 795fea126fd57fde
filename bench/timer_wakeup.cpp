// SPDX-License-Identifier: GPL-3.0-or-later
// How late this machine wakes a process from a wait for an absolute deadline
// on the monotonic clock, as the keyer waits for its next edge (ppoll on a
// terminal with the time left, timer slack 1 us): the floor under every CW
// timing figure. Deadlines every 20 ms, as at the fastest speed.
// Usage: bench_timer_wakeup [seconds]   (10 without an argument)
#include <poll.h>
#include <sys/prctl.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "contest_log.h"

namespace {

std::int64_t nowMicros() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * 1000000LL + now.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) seconds = 10;
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return 1;  // a descriptor that never becomes ready
  constexpr std::int64_t kStepMicros = 20000;

  std::vector<double> lateMs;
  std::int64_t deadline = nowMicros() + kStepMicros;
  for (int i = 0; i < seconds * 1000000 / kStepMicros; ++i, deadline += kStepMicros) {
    for (std::int64_t left; (left = deadline - nowMicros()) > 0;) {
      timespec timeout{static_cast<time_t>(left / 1000000),
                       static_cast<long>(left % 1000000) * 1000};
      pollfd never{pipeFds[0], POLLIN, 0};
      ::ppoll(&never, 1, &timeout, nullptr);
    }
    lateMs.push_back(static_cast<double>(nowMicros() - deadline) / 1000);
  }
  kori::bench::Spread late = kori::bench::spreadOf(lateMs);
  int overOneMs = 0;
  for (double ms : lateMs) overOneMs += ms >= 1.0;
  std::printf("wake-up after an absolute 20 ms deadline, %zu waits over %d s\n", lateMs.size(),
              seconds);
  std::printf("  late by: median %.3f ms, p90 %.3f ms, max %.3f ms; %d waits 1 ms or more late\n",
              late.median, late.p90, late.max, overOneMs);
  std::printf("figure: wake-up median %.3f ms, max %.3f ms\n", late.median, late.max);
  return 0;
}
