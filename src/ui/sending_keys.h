// SPDX-License-Identifier: GPL-3.0-or-later
// Keystrokes that arrive while a message is keyed, and the ui's part of a
// message send.
#pragma once

#include <optional>
#include <string_view>

#include "console/typed_key.h"
#include "cw/messages.h"

namespace kori::ui {

// Where the entry goes once the text's '@' has keyed the live call: Ins sends
// the call and the exchange, and what is typed meanwhile is the number.
enum class AfterCall { Stay, NumberField };

// Sends a text through the keyer with the ui as its host.
void sendMessage(std::string_view text, AfterCall afterCall = AfterCall::Stay);

// The queue of one that a key pressed during a send fills, for the main
// screen to carry out when the send has ended: a message (F1..F12, Ins) or a
// main-screen key (Enter, ',', '+', '-', '\', Alt+X). Each replaces the other.
void queueMessage(int number);
void queueKey(console::TypedKey key);
// The queued key, taken out of the queue; none while a message or nothing waits.
std::optional<console::TypedKey> takeQueuedKey();

// Reads and carries out one keystroke that arrived while a message is keyed.
void handleSendingKey();

// What a message send asks of the ui: the screen shown before every wait, a
// waiting key carried out by handleSendingKey, the TEST lamp, the active
// field with its cursor, the port-lost notice.
cw::SendingHost& sendingHost();

}  // namespace kori::ui
