// SPDX-License-Identifier: GPL-3.0-or-later
// The trace key line's file: one line per line change,
//   "<microseconds since the trace was opened> <state> <value>\n"
// state IDLE, PTT or KEY, value the register value as two upper-case hex
// digits; the time is taken on the monotonic clock right after the change.
// The first line is the idle state at open ("0 IDLE 00"). Each line is one
// unbuffered write, so a reader sees it at once and a crash loses nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kori::platform {

inline constexpr std::size_t kTraceLineCapacity = 40;

// Writes the line into out (kTraceLineCapacity bytes) and returns its length;
// async-signal-safe (no locale, no allocation).
// REQUIRES: micros >= 0, state at most 4 characters.
std::size_t formatTraceLine(char* out, std::int64_t micros, const char* state, std::uint8_t value);

struct TraceRecord {
  std::int64_t micros = 0;
  std::string state;
  std::uint8_t value = 0;
};

// Reads one line back (without its newline); nullopt when it is not one.
std::optional<TraceRecord> parseTraceLine(std::string_view line);

}  // namespace kori::platform
