#include "platform/linux/linux_platform.h"

#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <clocale>
#include <ctime>

#include "platform/linux/signals.h"

namespace kori::platform {

int LinuxPlatform::start() {
  std::setlocale(LC_ALL, "");
  signals::install();
  waitMask_ = signals::blockWaitSignals();
  // Deadline waits wake within microseconds of their time, not the default 50.
  ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
  running_ = true;
  ports_.loadMapping();
  sidetone_.start();
  signals::rememberTerminalModes();
  if (int error = terminal_.open()) return error;
  signals::setCrashReset(terminal_.resetSequence());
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

bool LinuxPlatform::waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) {
  for (;;) {
    pump();
    if (wakeOnKey && !keys_.empty()) return true;
    // The time left is taken afresh after every wake, so waits never drift.
    std::int64_t left = deadlineMicros - nowMicros();
    if (left <= 0) return !keys_.empty();
    timespec timeout{static_cast<time_t>(left / 1000000), static_cast<long>(left % 1000000) * 1000};
    waitForInput(&timeout);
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
    waitForInput(nullptr);
  }
}

void LinuxPlatform::present(const Screen& screen) { terminal_.show(screen); }

void LinuxPlatform::toneOn(int hertz) { sidetone_.on(hertz, nowMicros()); }
void LinuxPlatform::toneOff() { sidetone_.off(nowMicros()); }

PortDescription LinuxPlatform::describePort(int choice) { return ports_.describe(choice); }
std::uint8_t LinuxPlatform::openPort(int choice) { return ports_.open(choice); }
void LinuxPlatform::writePort(std::uint8_t value) { ports_.write(value); }
std::string LinuxPlatform::takePortNotice() { return ports_.takeNotice(); }

void LinuxPlatform::pump() {
  terminal_.readAvailable(keys_);
  if (int signalNumber = signals::endRequested()) throw SignalExit{signalNumber};
}

void LinuxPlatform::waitForInput(const timespec* timeout) {
  pollfd terminal{STDIN_FILENO, POLLIN, 0};
  // The wait signals are blocked everywhere else, so one arriving just before
  // this call still wakes it.
  int ready = ::ppoll(&terminal, 1, timeout, &waitMask_);
  if (ready > 0 && (terminal.revents & (POLLHUP | POLLERR | POLLNVAL)))
    signals::requestEnd(SIGHUP);  // the terminal is gone
}

}  // namespace kori::platform
