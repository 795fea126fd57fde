// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/linux_platform.h"

#include <poll.h>
#include <sys/prctl.h>
#include <sys/timerfd.h>
#include <sys/timex.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <ctime>

#include "platform/linux/process/signals.h"

namespace kori::platform {

int LinuxPlatform::start() {
  std::setlocale(LC_ALL, "");
  signals::install();
  waitMask_ = signals::blockWaitSignals();
  // Deadline waits wake within microseconds of their time, not the default 50.
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  deadlineTimer_ = ::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK);
  running_ = true;
  ports_.loadMapping();
  sidetone_.start();
  signals::rememberTerminalModes();
  startProblem_ = terminal_.open();
  if (!startProblem_.empty()) return ENOTTY;
  signals::setCrashReset(terminal_.resetSequence());
  terminal_.takeResetSequenceChange();
  return 0;
}

void LinuxPlatform::shutdown() {
  if (!running_) return;
  running_ = false;
  ports_.close();  // the transmitter first
  sidetone_.off(nowMicros());
  sidetone_.stop();
  terminal_.close();
  signals::clearCrashReset();
  if (deadlineTimer_ >= 0) ::close(deadlineTimer_);
  deadlineTimer_ = -1;
}

std::int64_t LinuxPlatform::nowMicros() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

CivilTime LinuxPlatform::utcNow() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  std::tm parts{};
  ::gmtime_r(&now.tv_sec, &parts);
  return {parts.tm_year + 1900,
          parts.tm_mon + 1,
          parts.tm_mday,
          parts.tm_hour,
          parts.tm_min,
          parts.tm_sec,
          static_cast<int>(now.tv_nsec / 1000)};
}

ClockSync LinuxPlatform::clockSync() {
  timex query{};  // modes 0: reads, changes nothing, needs no privilege
  const int state = ::adjtimex(&query);
  if (state == -1) return {false, 0};
  // TIME_ERROR also stands for a clock the kernel gave up keeping in step.
  const bool synchronised = state != TIME_ERROR && (query.status & STA_UNSYNC) == 0;
  return {synchronised, query.esterror};
}

bool LinuxPlatform::waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) {
  for (;;) {
    pump();
    if (wakeOnKey && !keys_.empty()) return true;
    // The time left is taken afresh after every wake, so waits never drift.
    if (deadlineMicros <= nowMicros()) return !keys_.empty();
    waitForInput(deadlineMicros);
  }
}

bool LinuxPlatform::keyWaiting() {
  pump();
  return !keys_.empty();
}

Key LinuxPlatform::readKey() {
  for (;;) {
    pump();
    if (!keys_.empty()) {
      Key key = keys_.front();
      keys_.pop_front();
      return key;
    }
    waitForInput(-1);
  }
}

void LinuxPlatform::present(const Screen& screen) { terminal_.show(screen); }

void LinuxPlatform::toneOn(int hertz) { sidetone_.on(hertz, nowMicros()); }
void LinuxPlatform::toneOff() { sidetone_.off(nowMicros()); }

PortDescription LinuxPlatform::describePort(int choice) { return ports_.describe(choice); }
void LinuxPlatform::openPort(int choice) { ports_.open(choice); }
void LinuxPlatform::setLine(LineState state) { ports_.setLine(state); }
PortNotice LinuxPlatform::takePortNotice() { return ports_.takeNotice(); }

void LinuxPlatform::pump() {
  terminal_.readAvailable(nowMicros(), keys_);
  if (terminal_.takeResetSequenceChange()) signals::setCrashReset(terminal_.resetSequence());
  if (terminal_.hungUp()) signals::requestEnd(SIGHUP);
  if (int signalNumber = signals::endRequested()) throw SignalExit{signalNumber};
}

void LinuxPlatform::waitForInput(std::int64_t deadlineMicros) {
  // A held Esc is delivered at its time, never by blocking in a read.
  if (std::int64_t held = terminal_.inputDeadline(); held >= 0)
    deadlineMicros = deadlineMicros < 0 ? held : std::min(deadlineMicros, held);
  pollfd sources[2] = {{STDIN_FILENO, POLLIN, 0}, {deadlineTimer_, POLLIN, 0}};
  nfds_t count = 1;
  timespec timeout{};
  const timespec* pollTimeout = nullptr;
  if (deadlineMicros >= 0) {
    timespec deadline{static_cast<time_t>(deadlineMicros / 1000000),
                      static_cast<long>(deadlineMicros % 1000000) * 1000};
    itimerspec alarm{{0, 0}, deadline};
    if (deadlineTimer_ >= 0 &&
        ::timerfd_settime(deadlineTimer_, TFD_TIMER_ABSTIME, &alarm, nullptr) == 0) {
      count = 2;
    } else {
      std::int64_t left = std::max<std::int64_t>(0, deadlineMicros - nowMicros());
      timeout = {static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
      pollTimeout = &timeout;
    }
  }
  // The wait signals are blocked everywhere else, so one arriving just before
  // this call still wakes it.
  int ready = ::ppoll(sources, count, pollTimeout, &waitMask_);
  if (ready < 0 && errno == EINTR) terminal_.checkSize();  // SIGWINCH, among others
  if (ready > 0 && (sources[0].revents & (POLLHUP | POLLERR | POLLNVAL)))
    signals::requestEnd(SIGHUP);  // the terminal is gone
  if (count == 2) {
    std::uint64_t expirations = 0;
    if (sources[1].revents & POLLIN)
      (void)!::read(deadlineTimer_, &expirations, sizeof expirations);
    itimerspec disarm{};
    ::timerfd_settime(deadlineTimer_, 0, &disarm, nullptr);
  }
}

}  // namespace kori::platform
