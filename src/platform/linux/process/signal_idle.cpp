// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/signal_idle.h"

#include <linux/ppdev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

#include "platform/linux/key_lines/line_values.h"
#include "platform/linux/key_lines/trace_format.h"
#include "platform/linux/process/guardian_link.h"

namespace kori::platform {

namespace {

// A daemon that does not take the connection by then is not keying for us.
constexpr int kDaemonConnectMs = 500;

void disarm(GuardianState& state) {
  state.kind.store(static_cast<int>(SignalIdleKind::None));
  state.fd.store(-1);
}

// The kind last, so a handler never sees a kind with another device's fields.
void arm(GuardianState& state, SignalIdleKind kind, int fd) {
  state.handOver.store(fd >= 0 ? guardian::handOver(fd) : 0);
  state.fd.store(fd);
  state.kind.store(static_cast<int>(kind));
}

void writeKeyerStop(int fd, GuardianState& state) {
  if (state.keyerStopDone.exchange(true)) return;
  std::size_t length = state.keyerStopLength.load();
  std::size_t first = state.keyerStopFirstWrite.load();
  if (first == 0 || first >= length) first = length;
  [[maybe_unused]] ssize_t written = ::write(fd, state.keyerStop, first);
  if (first < length) written = ::write(fd, state.keyerStop + first, length - first);
}

void tellDaemon(GuardianState& state) {
  socklen_t length = state.daemonAddressLength.load();
  if (length == 0) return;
  const auto* address = reinterpret_cast<const sockaddr*>(&state.daemonAddress);
  int fd =
      ::socket(address->sa_family, state.daemonSocketType.load() | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return;
  if (::connect(fd, address, length) == 0 || errno == EINPROGRESS) {
    pollfd connected{fd, POLLOUT, 0};
    if (::poll(&connected, 1, kDaemonConnectMs) == 1 && (connected.revents & POLLOUT)) {
      [[maybe_unused]] ssize_t sent =
          ::send(fd, state.keyerStop, state.keyerStopLength.load(), MSG_NOSIGNAL);
    }
  }
  ::close(fd);
}

void idleLine(int fd, bool fromGuardian) {
  GuardianState& state = guardianState();
  auto kind = static_cast<SignalIdleKind>(state.kind.load());
  if (kind == SignalIdleKind::Daemon) {
    if (fromGuardian) tellDaemon(state);
    return;
  }
  if (fd < 0) return;
  switch (kind) {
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
      if (state.traceIdle.exchange(true)) break;
      char line[kTraceLineCapacity];
      auto idle = static_cast<std::uint8_t>(state.traceIdleValue.load());
      std::size_t length =
          formatTraceLine(line, monotonicMicros() - state.traceStart.load(), "IDLE", idle);
      [[maybe_unused]] ssize_t written = ::write(fd, line, length);
      break;
    }
    case SignalIdleKind::Keyer:
      writeKeyerStop(fd, state);
      break;
    case SignalIdleKind::Daemon:
    case SignalIdleKind::None:
      break;
  }
}

// The stop's bytes, written in one go or, with a second part, in two.
void setKeyerStop(GuardianState& state, std::string_view first, std::string_view second) {
  first = first.substr(0, kKeyerStopBytes);
  second = second.substr(0, kKeyerStopBytes - first.size());
  first.copy(state.keyerStop, first.size());
  second.copy(state.keyerStop + first.size(), second.size());
  state.keyerStopLength.store(first.size() + second.size());
  state.keyerStopFirstWrite.store(second.empty() ? 0 : first.size());
  state.keyerStopDone.store(false);
}

}  // namespace

void armSignalIdle(SignalIdleKind kind, int fd, std::int64_t traceStartMicros,
                   std::uint8_t idleValue) {
  GuardianState& state = guardianState();
  disarm(state);
  state.traceStart.store(traceStartMicros);
  state.traceIdleValue.store(idleValue);
  state.traceIdle.store(true);
  arm(state, kind, fd);
}

void disarmSignalIdle() {
  disarm(guardianState());
  // Before the caller closes its descriptor, so that close is the device's
  // last one: a serial port drops its lines, an exclusive port can reopen.
  guardian::takeBack();
}

void armSignalKeyerStop(int fd, const char* bytes, std::size_t length) {
  armSignalKeyerStop(fd, std::string_view(bytes, length), {});
}

void armSignalKeyerStop(int fd, std::string_view first, std::string_view second) {
  disarmSignalIdle();
  GuardianState& state = guardianState();
  setKeyerStop(state, first, second);
  arm(state, SignalIdleKind::Keyer, fd);
}

void armSignalDaemonStop(const sockaddr* address, socklen_t length, int socketType,
                         std::string_view bytes) {
  disarmSignalIdle();
  GuardianState& state = guardianState();
  if (length > sizeof state.daemonAddress) return;
  std::memcpy(&state.daemonAddress, address, length);
  state.daemonAddressLength.store(length);
  state.daemonSocketType.store(socketType);
  setKeyerStop(state, bytes, {});
  arm(state, SignalIdleKind::Daemon, -1);
}

bool keyerStopWritten() { return guardianState().keyerStopDone.load(); }

void noteTraceIdle(bool idle) { guardianState().traceIdle.store(idle); }

void idleLineFromSignalHandler() { idleLine(guardianState().fd.load(), false); }

void idleLineFromGuardian(int fd) { idleLine(fd, true); }

std::int64_t monotonicMicros() {
  struct timespec now {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

}  // namespace kori::platform
