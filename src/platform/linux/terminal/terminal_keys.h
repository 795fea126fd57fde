// SPDX-License-Identifier: GPL-3.0-or-later
// The key sequences of the terminal: the terminfo strings of the keys of the
// PC keyboard, Ctrl+Home/End/PgUp/PgDn from the extended capabilities, the
// keypad's characters in application mode, and the xterm-style sequences of
// every key the entry lacks, so the same keys work in xterm-likes, tmux,
// screen and the Linux console.
#pragma once

#include <functional>
#include <span>
#include <string_view>

#include "platform/linux/terminal/key_decoder.h"

namespace kori::platform {

// A terminfo capability of a key and the key it is.
struct KeyCapability {
  const char* name;
  Key key;
};
std::span<const KeyCapability> keyCapabilities();

// A sequence taken where the terminal's entry gives nothing for it.
struct FallbackSequence {
  std::string_view sequence;
  Key key;
};
std::span<const FallbackSequence> fallbackSequences();
// The keypad's characters (+ - * / . , = 0..9, Enter), taken as the main
// keyboard's: their capabilities and the DEC application-mode forms.
std::span<const KeyCapability> keypadCapabilities();

// The table from a look-up of capabilities (nullptr: absent). Only strings
// that begin with ESC are sequences. The keypad's characters come first (the
// entry's, then the DEC forms), then the other keys (the entry's, then the
// fallbacks): the first key given a sequence keeps it.
KeySequences keySequences(const std::function<const char*(const char*)>& capability);

// REQUIRES: the terminal is open. keySequences over its terminfo entry.
KeySequences terminalKeySequences();

}  // namespace kori::platform
