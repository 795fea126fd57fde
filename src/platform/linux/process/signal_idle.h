// SPDX-License-Identifier: GPL-3.0-or-later
// What a fatal-signal handler needs to put the open key line idle, kept in
// lock-free atomics so the handler makes async-signal-safe calls only. A
// parallel port has no hang-up on close: without this a crash would leave
// the transmitter keyed.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kori::platform {

enum class SignalIdleKind : int { None, Serial, Parallel, Trace, Keyer };

// The open line; for a trace also its start time and idle value.
void armSignalIdle(SignalIdleKind kind, int fd, std::int64_t traceStartMicros = 0,
                   std::uint8_t traceIdleValue = 0);
void disarmSignalIdle();
// A keyer that takes text: the handler writes these bytes (its abort, and for
// a Winkeyer its host close; at most kKeyerStopBytes) to the fd, which may
// be a connected socket: in two writes when firstWrite is shorter than the
// length (two datagrams: cwdaemon's abort, then its PTT off).
inline constexpr std::size_t kKeyerStopBytes = 8;
void armSignalKeyerStop(int fd, const char* bytes, std::size_t length,
                        std::size_t firstWrite = kKeyerStopBytes);
// Whether the handler has written those bytes since they were armed: the
// keyer is stopped (a Winkeyer host-closed) and takes nothing more.
bool keyerStopWritten();
// A trace tells whether its last line was the idle state.
void noteTraceIdle(bool idle);

// One ioctl (or one write for a trace); async-signal-safe.
void idleLineFromSignalHandler();

// CLOCK_MONOTONIC in microseconds; async-signal-safe.
std::int64_t monotonicMicros();

}  // namespace kori::platform
