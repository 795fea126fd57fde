// SPDX-License-Identifier: GPL-3.0-or-later
// The last line of defence: the program starts as a small guardian process
// and runs as its child. However the child ends (a crash, SIGKILL, the
// out-of-memory killer), the guardian puts the key line idle, stops the
// keyer and restores the terminal from what the child left armed in the
// shared guardian state, then ends as the child did. It never opens a device
// (the child hands it each descriptor it arms), reads no key, and sleeps in
// one poll until the child hands it something, a signal comes or the child ends.
#pragma once

namespace kori::platform {

// Forks. Returns in the child, which goes on as the program proper and dies
// with the guardian; in the guardian it never returns. Without a socket pair,
// a shared page or a fork the program goes on unguarded in this process.
void startGuardian();

}  // namespace kori::platform
