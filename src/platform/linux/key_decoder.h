// Turns terminal input, as the terminal library hands it over, into keys the
// PC way: a character, or an extended key by its scan code. Pure (no terminal
// calls), so tests and fuzzers can drive it with any input.
//
// The terminal library recognises the sequences it knows and reports them as
// key codes; everything else arrives as characters. Alt+letter is ESC followed
// at once by the letter, so an ESC is held until the next input or until the
// input pauses (nothing more to read without waiting): then it is a lone Esc.
// Escape sequences the library did not know (ESC [ ... final, ESC O x) are
// dropped whole, never delivered as letters.
#pragma once

#include <deque>
#include <map>
#include <utility>

#include "platform/platform.h"

namespace kori::platform {

// One unit of terminal input: a key code of the terminal library, or a
// character (a Unicode scalar value in a UTF-8 locale, else a byte).
struct TerminalInput {
  bool isKeyCode = false;
  int value = 0;
};

// Key codes of the terminal library and the keys they stand for.
using KeyCodeTable = std::map<int, Key>;

class KeyDecoder {
 public:
  explicit KeyDecoder(KeyCodeTable keyCodes = {}) : keyCodes_(std::move(keyCodes)) {}

  void setKeyCodes(KeyCodeTable keyCodes) { keyCodes_ = std::move(keyCodes); }
  bool knowsKeyCode(int code) const { return keyCodes_.count(code) != 0; }

  // Decodes one unit; finished keys are appended to `keys`.
  void feed(TerminalInput input, std::deque<Key>& keys);
  // Nothing more can be read without waiting: a held ESC is a lone Esc, and a
  // sequence cut off here is dropped.
  void inputPaused(std::deque<Key>& keys);

 private:
  enum class State { kGround, kEscape, kCsi, kSs3, kSs3Parameters };

  void feedCharacter(int character, std::deque<Key>& keys);
  void deliverCharacter(int character, std::deque<Key>& keys);

  KeyCodeTable keyCodes_;
  State state_ = State::kGround;
};

}  // namespace kori::platform
