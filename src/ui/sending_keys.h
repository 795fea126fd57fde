// Keystrokes that arrive while a message is keyed.
#pragma once

namespace kori::ui {

// Reads and carries out one keystroke that arrived while a message is keyed.
void handleSendingKey();

}  // namespace kori::ui
