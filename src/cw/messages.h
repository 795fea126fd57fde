// The 14 stored messages and their sending with the placeholders filled in.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "state/short_string.h"

namespace kori::cw {

// Message 1..10 = F1..F10, 11 = Ins, 12 = '+', 13 = '-', 14 = '\'.
struct MessageTexts {
  std::array<ShortString<44>, 14> texts;  // message n is texts[n - 1]
};

extern MessageTexts messageTexts;

// Stop requests for the message being sent; the dispatcher clears both
// before each key it reads.
struct SendingState {
  bool sendAborted = false;
  bool abortOnAnyKey = false;
};

extern SendingState sending;

void loadMessageTexts();
// Sends one text: PTT, lead time, expansion, keying with the keyboard live.
void sendMessage(std::string_view text);

}  // namespace kori::cw
