// The 14 stored messages and their sending with the placeholders filled in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"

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
  std::uint16_t currentUnit = 0;  // ms, the character being keyed; read before every wait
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

// Texts.lst: line k holds message k after the first ':' of its first 40
// characters, leading spaces removed, cut to 18; a missing file gives a notice.
void loadMessageTexts();
// The text of message n, 1..14.
std::string_view messageText(int number);
// Sends one text: PTT, lead time, expansion, keying with the keyboard live.
void sendMessage(std::string_view text);

}  // namespace kori::cw
