// The main-screen key dispatcher.
#pragma once

namespace kori::state {

// Sends a queued message, waits for one key while the clock runs, and carries
// the key out.
void dispatchKey();

}  // namespace kori::state
