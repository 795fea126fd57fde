// SPDX-License-Identifier: GPL-3.0-or-later
// What a fatal-signal handler, or the guardian once the program is gone,
// needs to put the open key line idle and stop a keyer, kept in the guardian
// state (guardian_state.h) so the handler makes async-signal-safe calls only.
// A parallel port has no hang-up on close: without this a crash would leave
// the transmitter keyed. Arming hands the descriptor to the guardian, and
// disarming takes it back, before the caller closes its own.
#pragma once

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/linux/process/guardian_state.h"

namespace kori::platform {

// The open line; for a trace also its start time and idle value.
void armSignalIdle(SignalIdleKind kind, int fd, std::int64_t traceStartMicros = 0,
                   std::uint8_t traceIdleValue = 0);
void disarmSignalIdle();
// A keyer that takes text: the handler writes these bytes (its abort, and for
// a Winkeyer its host close) to the fd, which may be a connected socket. A
// datagram keyer's two requests go as two writes. At most kKeyerStopBytes.
void armSignalKeyerStop(int fd, const char* bytes, std::size_t length);
void armSignalKeyerStop(int fd, std::string_view first, std::string_view second);
// A daemon the program reaches through a library (rigctld): the guardian
// connects to the address and sends the bytes. Nothing from a signal handler.
void armSignalDaemonStop(const sockaddr* address, socklen_t length, int socketType,
                         std::string_view bytes);
// Whether the handler has written those bytes since they were armed: the
// keyer is stopped (a Winkeyer host-closed) and takes nothing more.
bool keyerStopWritten();
// A trace tells whether its last line was the idle state.
void noteTraceIdle(bool idle);

// One ioctl (or one write for a trace, the keyer's stop writes); async-signal-safe.
void idleLineFromSignalHandler();
// The same on a descriptor of the armed device that another process holds;
// a daemon armed by address is connected to and told too (may wait up to
// half a second).
void idleLineFromGuardian(int fd);

// CLOCK_MONOTONIC in microseconds; async-signal-safe.
std::int64_t monotonicMicros();

}  // namespace kori::platform
