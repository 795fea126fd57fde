// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal multiplexer around the program: tmux (TMUX set), asked its
// escape-time through its own client, and GNU screen (STY set).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kori::platform {

// How long the tmux client may take: a server that does not answer by then
// is taken as no answer, and the start goes on.
inline constexpr std::int64_t kMultiplexerQueryMicros = 200000;

// Runs the command (its first word looked up in PATH) with no input and its
// errors discarded; true, with its output, when it ended with status 0 within
// `limitMicros`. A command still running at the limit is killed by its
// process id and reaped.
bool runWithTimeLimit(const std::vector<std::string>& command, std::int64_t limitMicros,
                      std::string& output);

// The number a tmux option printed (digits and a line end), or -1.
int parseOptionValue(const std::string& output);

// From TMUX and STY; tmux is asked `show-options -sv escape-time`.
Multiplexer findMultiplexer();

}  // namespace kori::platform
