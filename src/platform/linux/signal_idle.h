// What a fatal-signal handler needs to put the open key line idle, kept in
// lock-free atomics so the handler makes async-signal-safe calls only. A
// parallel port has no hang-up on close: without this a crash would leave
// the transmitter keyed.
#pragma once

#include <cstdint>

namespace kori::platform {

enum class SignalIdleKind : int { None, Serial, Parallel, Trace };

// The open line; for a trace also its start time and idle value.
void armSignalIdle(SignalIdleKind kind, int fd, std::int64_t traceStartMicros = 0,
                   std::uint8_t traceIdleValue = 0);
void disarmSignalIdle();
// A trace tells whether its last line was the idle state.
void noteTraceIdle(bool idle);

// One ioctl (or one write for a trace); async-signal-safe.
void idleLineFromSignalHandler();

// CLOCK_MONOTONIC in microseconds; async-signal-safe.
std::int64_t monotonicMicros();

}  // namespace kori::platform
