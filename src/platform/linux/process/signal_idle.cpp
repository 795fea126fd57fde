// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/signal_idle.h"

#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>

#include "platform/linux/key_lines/line_values.h"
#include "platform/linux/key_lines/trace_format.h"

namespace kori::platform {

namespace {

std::atomic<int> armedKind{static_cast<int>(SignalIdleKind::None)};
std::atomic<int> armedFd{-1};
std::atomic<std::int64_t> traceStart{0};
std::atomic<int> traceIdleValue{0};
std::atomic<bool> traceIdle{true};
// Written before the kind is armed, read by the handler only once it is.
char keyerStop[kKeyerStopBytes];
std::atomic<std::size_t> keyerStopLength{0};
std::atomic<std::size_t> keyerStopFirstWrite{0};
std::atomic<bool> keyerStopDone{false};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

}  // namespace

void armSignalIdle(SignalIdleKind kind, int fd, std::int64_t traceStartMicros,
                   std::uint8_t idleValue) {
  traceStart.store(traceStartMicros);
  traceIdleValue.store(idleValue);
  traceIdle.store(true);
  armedFd.store(fd);
  armedKind.store(static_cast<int>(kind));
}

void disarmSignalIdle() {
  armedKind.store(static_cast<int>(SignalIdleKind::None));
  armedFd.store(-1);
}

void armSignalKeyerStop(int fd, const char* bytes, std::size_t length, std::size_t firstWrite) {
  disarmSignalIdle();
  length = length < kKeyerStopBytes ? length : kKeyerStopBytes;
  for (std::size_t i = 0; i < length; ++i) keyerStop[i] = bytes[i];
  keyerStopLength.store(length);
  keyerStopFirstWrite.store(firstWrite < length ? firstWrite : length);
  keyerStopDone.store(false);
  armedFd.store(fd);
  armedKind.store(static_cast<int>(SignalIdleKind::Keyer));
}

bool keyerStopWritten() { return keyerStopDone.load(); }

void noteTraceIdle(bool idle) { traceIdle.store(idle); }

void idleLineFromSignalHandler() {
  int fd = armedFd.load();
  if (fd < 0) return;
  switch (static_cast<SignalIdleKind>(armedKind.load())) {
    case SignalIdleKind::Serial: {
      static const int kBothLines = TIOCM_DTR | TIOCM_RTS;
      ::ioctl(fd, TIOCMBIC, &kBothLines);
      break;
    }
    case SignalIdleKind::Parallel: {
      static const unsigned char kIdleControl = kParallelIdleControl;
      ::ioctl(fd, PPWCONTROL, &kIdleControl);
      break;
    }
    case SignalIdleKind::Trace: {
      if (traceIdle.exchange(true)) break;
      char line[kTraceLineCapacity];
      auto idle = static_cast<std::uint8_t>(traceIdleValue.load());
      std::size_t length =
          formatTraceLine(line, monotonicMicros() - traceStart.load(), "IDLE", idle);
      [[maybe_unused]] ssize_t written = ::write(fd, line, length);
      break;
    }
    case SignalIdleKind::Keyer: {
      std::size_t first = keyerStopFirstWrite.load();
      std::size_t length = keyerStopLength.load();
      [[maybe_unused]] ssize_t written = ::write(fd, keyerStop, first);
      if (length > first) written = ::write(fd, keyerStop + first, length - first);
      keyerStopDone.store(true);
      break;
    }
    case SignalIdleKind::None:
      break;
  }
}

std::int64_t monotonicMicros() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace kori::platform
