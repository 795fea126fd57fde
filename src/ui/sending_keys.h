// SPDX-License-Identifier: GPL-3.0-or-later
// Keystrokes that arrive while a message is keyed, and the ui's part of a
// message send.
#pragma once

#include <string_view>

#include "cw/messages.h"

namespace kori::ui {

// Sends a text through the keyer with the ui as its host.
void sendMessage(std::string_view text);

// Reads and carries out one keystroke that arrived while a message is keyed.
void handleSendingKey();

// What a message send asks of the ui: the screen shown before every wait, a
// waiting key carried out by handleSendingKey, the TEST lamp, the active
// field with its cursor, the port-lost notice.
cw::SendingHost& sendingHost();

}  // namespace kori::ui
