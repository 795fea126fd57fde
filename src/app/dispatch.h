// SPDX-License-Identifier: GPL-3.0-or-later
// The main-screen key dispatcher.
#pragma once

namespace kori::app {

// Sends a queued message, waits for one key while the clock runs, and carries
// the key out.
void dispatchKey();

}  // namespace kori::app
