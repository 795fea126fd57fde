// The key codes of the terminal library for the keys of the PC keyboard, and
// the xterm-style sequences added where a terminfo entry lacks a key.
#pragma once

#include "platform/linux/key_decoder.h"

namespace kori::platform {

// Codes with fixed values: F1..F12, the cursor block, the keypad, Shift+Tab,
// Backspace, keypad Enter.
KeyCodeTable fixedKeyCodes();

// REQUIRES: the terminal is open. Looks up Ctrl+Home/End/PgUp/PgDn, whose
// codes are assigned at run time, and binds the xterm-style sequence of every
// key the terminfo entry lacks, so the same keys work in xterm-likes,
// tmux, screen and the Linux console. Returns the complete table.
KeyCodeTable bindTerminalKeys();

}  // namespace kori::platform
