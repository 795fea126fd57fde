// SPDX-License-Identifier: GPL-3.0-or-later
// The signals of the Linux platform: Ctrl+C and friends never stop the
// program, SIGTERM and SIGHUP end it through the clean-up of main, and fatal
// signals put the key line idle and the terminal back before the process dies.
#pragma once

#include <signal.h>

#include <string>

namespace kori::platform::signals {

// Ignores SIGINT, SIGQUIT and SIGTSTP (raw mode already turns the keys into
// characters; this covers signals sent by other means), catches SIGTERM and
// SIGHUP into a flag and installs the fatal-signal handlers. Call before the
// terminal library starts, which leaves handled signals alone.
void install();

// Blocks SIGTERM, SIGHUP and SIGWINCH so that they are only taken inside the
// waits; returns the mask to wait with. Threads started later inherit the
// block, so the signals always reach the waiting thread.
sigset_t blockWaitSignals();

// The SIGTERM or SIGHUP that asked the program to end, or 0.
int endRequested();
// Records an end as if the signal had come (the terminal hung up).
void requestEnd(int signalNumber);

// What a fatal-signal handler puts back before the process dies: the
// terminal's modes as they are now (call before raw mode is set) and the bytes
// that leave the alternate screen (copied).
void rememberTerminalModes();
void setCrashReset(const std::string& terminalBytes);
void clearCrashReset();
// Writes those bytes and sets those modes, once; async-signal-safe. The
// guardian calls it too, on the state the program left.
void restoreTerminalFromSignalHandler();

// Ends the process by the signal with its default action, so the parent sees
// how it ended.
[[noreturn]] void dieBy(int signalNumber);

}  // namespace kori::platform::signals
