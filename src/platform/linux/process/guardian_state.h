// SPDX-License-Identifier: GPL-3.0-or-later
// What must be put back however the program proper ends: the open key line
// or keyer, and the terminal. The program writes it as ports open and close
// and as its terminal modes change; its fatal-signal handlers read it. Under
// a guardian it lives in a page shared with the guardian, which reads it once
// the program has ended: whatever is still armed there was not put back.
// Lock-free atomics and plain bytes only, so a signal handler and another
// process can both read it.
#pragma once

#include <sys/socket.h>
#include <termios.h>

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace kori::platform {

enum class SignalIdleKind : int { None, Serial, Parallel, Trace, Keyer, Daemon };

inline constexpr std::size_t kKeyerStopBytes = 16;
inline constexpr std::size_t kTerminalResetBytes = 512;

struct GuardianState {
  // The open line or keyer.
  std::atomic<int> kind{static_cast<int>(SignalIdleKind::None)};
  std::atomic<int> fd{-1};  // the program's own descriptor
  // Which hand-over gave the guardian its copy of fd (0: none).
  std::atomic<std::uint32_t> handOver{0};
  std::atomic<std::int64_t> traceStart{0};
  std::atomic<int> traceIdleValue{0};
  std::atomic<bool> traceIdle{true};
  // A keyer's stop: written before the kind is armed. Up to two writes, as a
  // datagram keyer takes one request per datagram.
  char keyerStop[kKeyerStopBytes] = {};
  std::atomic<std::size_t> keyerStopLength{0};
  std::atomic<std::size_t> keyerStopFirstWrite{0};  // 0: all of it in one write
  std::atomic<bool> keyerStopDone{false};
  // A daemon reached by address (rigctld): the guardian connects anew.
  sockaddr_storage daemonAddress{};
  std::atomic<socklen_t> daemonAddressLength{0};
  std::atomic<int> daemonSocketType{0};

  // The terminal: the bytes that undo its modes and the tty settings saved
  // before the start.
  char terminalReset[kTerminalResetBytes] = {};
  std::atomic<std::size_t> terminalResetLength{0};
  termios terminalModes{};
  std::atomic<bool> haveTerminalModes{false};
};

static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<std::int64_t>::is_always_lock_free);
static_assert(std::atomic<std::size_t>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

// The process's state: its own until shareGuardianState() moved it.
GuardianState& guardianState();
// Moves the state into a fresh page that a child made by fork() shares with
// its parent; false (the state stays private) when no page could be mapped.
bool shareGuardianState();

}  // namespace kori::platform
