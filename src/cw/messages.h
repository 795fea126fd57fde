// SPDX-License-Identifier: GPL-3.0-or-later
// The 14 stored messages and their sending with the placeholders filled in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"
#include "cw/keyer.h"

namespace kori::cw {

// Message 1..10 = F1..F10, 11 = Ins, 12 = '+', 13 = '-', 14 = '\'.
struct MessageTexts {
  std::array<ShortString<44>, 14> texts;  // message n is texts[n - 1]
};

extern MessageTexts messageTexts;

inline constexpr int kMessageCount = 14;
inline constexpr std::size_t kMessageTextLength = 18;  // what the file and the editor keep

// The state of the message being sent, shared with the dispatcher and the
// automatic CQ. The dispatcher clears both flags before each key it reads.
struct SendingState {
  bool sendAborted = false;       // stops the send after the current character
  bool abortOnAnyKey = false;     // set for a whole automatic CQ run
  std::uint16_t baseUnit = 0;     // ms, plain text of this send
  std::uint16_t currentUnit = 0;  // ms, of the characters given to the keyer next
  // What holds the line off idle: a send from PTT on to idle again, and the
  // keyboard sender, which keeps PTT between the characters typed.
  bool messageRunning = false;
  bool keyboardSenderOn = false;
};

// Sets a flag for the life of a scope, however the scope is left.
class FlagForScope {
 public:
  explicit FlagForScope(bool& flag) : flag_(flag) { flag_ = true; }
  FlagForScope(const FlagForScope&) = delete;
  FlagForScope& operator=(const FlagForScope&) = delete;
  ~FlagForScope() { flag_ = false; }

 private:
  bool& flag_;
};

extern SendingState sending;

// What a message send needs done above cw besides the keyer's part: the TEST
// lamp, the active entry field drawn with its cursor (keys typed during the
// send edit it), and the notice of a port lost during the send.
class SendingHost : public KeyerHost {
 public:
  virtual void setTestLamp(bool on) = 0;
  virtual void redrawActiveField() = 0;
  virtual void showPortNotice() = 0;
  // The '@' has handed the live call's last character to the keyer: no key
  // typed from now on can go out as part of the call.
  virtual void callKeyed() {}
  // A touch of the keyer's paddle stops the message (and an automatic CQ) as
  // Esc does.
  void breakIn() override;
};

enum class TextsFile { Read, Missing };

// Texts.lst: line k holds message k after the first ':' of its first 40
// characters, leading spaces removed, cut to 18. A missing file makes every
// text a single space; a read error is a fatal I/O error.
TextsFile loadMessageTexts();
// The text of message n, 1..14.
std::string_view messageText(int number);
// Sends one text through the keyer: PTT, lead time, expansion, keying with
// the keys the host carries out between the elements.
void sendMessage(std::string_view text, SendingHost& host);
// Stops the message being sent after its current character (Esc, or any key
// during the automatic CQ); sendAborted tells the caller afterwards.
void abortSend();

}  // namespace kori::cw
