// SPDX-License-Identifier: GPL-3.0-or-later
// A trace key line's file read back: its lines, its key-downs, and what it
// keyed as text, whole or one transmission (PTT on to idle) at a time.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/terminal_session.h"
#include "platform/linux/key_lines/trace_format.h"
#include "support/morse_code.h"

namespace kori::testing {

using TraceLine = platform::TraceRecord;

// Every line of a trace file; a line that does not parse stops the reading
// (a partly written last line while the program keys).
inline std::vector<TraceLine> parseTrace(const std::string& content) {
  std::vector<TraceLine> lines;
  std::istringstream input(content);
  std::string line;
  while (std::getline(input, line)) {
    std::optional<TraceLine> parsed = platform::parseTraceLine(line);
    if (!parsed) break;
    lines.push_back(*parsed);
  }
  return lines;
}

inline std::size_t keyDowns(const std::vector<TraceLine>& lines) {
  std::size_t downs = 0;
  for (const TraceLine& line : lines) downs += line.state == "KEY";
  return downs;
}

// The key-downs of the lines read back into text at a unit.
inline std::string decodeTrace(const std::vector<TraceLine>& lines, std::int64_t unitMicros) {
  std::vector<Mark> marks;
  std::int64_t downAt = -1;
  for (const TraceLine& line : lines) {
    if (line.state == "KEY") {
      downAt = line.micros;
    } else if (downAt >= 0) {
      marks.push_back({downAt, line.micros});
      downAt = -1;
    }
  }
  return decodeMorse(marks, unitMicros, MarkLengths::Nearest);
}

// The text of each transmission that keyed something, in order.
inline std::vector<std::string> transmissions(const std::vector<TraceLine>& lines,
                                              std::int64_t unitMicros) {
  std::vector<std::string> texts;
  std::vector<TraceLine> current;
  for (const TraceLine& line : lines) {
    current.push_back(line);
    if (line.state != "IDLE") continue;
    if (keyDowns(current) > 0) texts.push_back(decodeTrace(current, unitMicros));
    current.clear();
  }
  return texts;
}

// Polls the trace until `done` holds for it (30 s at most): the screen may
// stay still while a message is keyed, so waiting for output would not see
// the file grow.
inline std::vector<TraceLine> traceWhen(
    TerminalSession& session, const std::string& traceName,
    const std::function<bool(const std::vector<TraceLine>&)>& done) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  std::vector<TraceLine> lines = parseTrace(session.readFile(traceName));
  while (!done(lines) && std::chrono::steady_clock::now() < deadline) {
    session.pump(5);
    lines = parseTrace(session.readFile(traceName));
  }
  return lines;
}

}  // namespace kori::testing
