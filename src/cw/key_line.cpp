#include "cw/key_line.h"

#include <algorithm>
#include <string>

#include "platform/platform.h"

namespace kori::cw {

KeyLine keyLine;

namespace {

constexpr int kFirstParallelChoice = 5;

std::uint8_t valueOf(KeyLineState state) {
  switch (state) {
    case KeyLineState::Idle:
      return keyLine.idleValue;
    case KeyLineState::Ptt:
      return keyLine.pttValue;
    case KeyLineState::KeyDown:
      return keyLine.keyDownValue;
  }
  return keyLine.idleValue;
}

}  // namespace

KeyLine keyLineFor(int choice, std::uint8_t initialValue) {
  KeyLine line;
  line.port = static_cast<std::uint8_t>(choice);
  line.initialValue = initialValue;
  if (choice < kFirstParallelChoice) {
    // DTR is the key, RTS the PTT; OUT1 and OUT2 stay off.
    line.idleValue = 0;
    line.pttValue = 2;
    line.keyDownValue = 3;
  } else {
    // Interrupt enable and direction (the upper bits) keep their value.
    auto high = static_cast<std::uint8_t>(initialValue & 0xF0);
    line.idleValue = static_cast<std::uint8_t>(high + 0x08);     // select-in
    line.pttValue = static_cast<std::uint8_t>(high + 0x0D);      // strobe, init, select-in
    line.keyDownValue = static_cast<std::uint8_t>(high + 0x05);  // strobe, init
  }
  return line;
}

void setKeyLine(KeyLineState state) { platform::current().writePort(valueOf(state)); }

}  // namespace kori::cw
