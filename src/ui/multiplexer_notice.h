// SPDX-License-Identifier: GPL-3.0-or-later
// tmux and GNU screen pass a lone Esc joined with the next key, so Esc then K
// typed apart arrives as Alt+K and would open the keyboard sender on the
// letters that follow. A notice before anything else says which setting
// separates them; while it is not changed, Alt+K asks for Enter first.
#pragma once

#include <string>
#include <vector>

#include "platform/platform.h"

namespace kori::ui {

// Longer holds join keys an operator types apart (the program's own escape
// delay is 25 ms).
inline constexpr int kLongestHarmlessEscapeTimeMillis = 25;

// The notice's lines for a multiplexer that joins Esc with keys typed apart
// (tmux with an escape-time above 25 ms, an unknown one taken as harmless, or
// screen); empty otherwise.
std::vector<std::string> multiplexerNoticeLines(const platform::Multiplexer& multiplexer);

// Start-up, before the title: asks the platform, shows the notice and waits
// for a key when the multiplexer joins keys, and remembers that for Alt+K.
void multiplexerNotice();

// What multiplexerNotice() found.
bool multiplexerJoinsKeys();
// Tests set it directly.
void setMultiplexerJoinsKeys(bool joins);

}  // namespace kori::ui
