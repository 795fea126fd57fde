#include "platform/linux/key_decoder.h"

#include "platform/cp437.h"
#include "platform/keys.h"

namespace kori::platform {
namespace {

constexpr int kEscape = 27;
constexpr int kDelete = 127;
// Alt+O: ESC O with nothing after it.
constexpr std::uint8_t kAltO = 24;
// Ctrl+@ is 0 followed by scan code 3 on the PC, so a 0 is never mistaken for
// the start of an extended key.
constexpr std::uint8_t kCtrlAtScanCode = 3;

bool isLetter(int c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isControl(int c) { return c < 32 || c == kDelete; }
// Parameter and intermediate bytes of a control sequence, and its final byte.
bool isSequenceBody(int c) { return c >= 0x20 && c <= 0x3F; }
bool isSequenceFinal(int c) { return c >= 0x40 && c <= 0x7E; }

}  // namespace

void KeyDecoder::feed(TerminalInput input, std::deque<Key>& keys) {
  if (!input.isKeyCode) {
    feedCharacter(input.value, keys);
    return;
  }
  // A key code ends whatever was held: ESC before a known key is Alt with it,
  // which the program has no use for, so the key counts alone.
  state_ = State::kGround;
  auto found = keyCodes_.find(input.value);
  if (found != keyCodes_.end()) keys.push_back(found->second);
}

void KeyDecoder::inputPaused(std::deque<Key>& keys) {
  if (state_ == State::kEscape) keys.push_back({false, kEscape});
  if (state_ == State::kSs3) keys.push_back({true, kAltO});
  state_ = State::kGround;
}

void KeyDecoder::feedCharacter(int c, std::deque<Key>& keys) {
  switch (state_) {
    case State::kGround:
      if (c == kEscape) {
        state_ = State::kEscape;
      } else {
        deliverCharacter(c, keys);
      }
      return;
    case State::kEscape:
      if (c == '[') {
        state_ = State::kCsi;
      } else if (c == 'O') {
        state_ = State::kSs3;
      } else if (c == kEscape) {
        keys.push_back({false, kEscape});  // the first ESC was alone
      } else if (isLetter(c)) {
        state_ = State::kGround;
        char upper = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
        keys.push_back({true, platform::keys::altScanCode(upper)});
      } else if (isControl(c) || c > kDelete) {
        // Not a sequence: the Esc and the key after it.
        state_ = State::kGround;
        keys.push_back({false, kEscape});
        deliverCharacter(c, keys);
      } else {
        state_ = State::kGround;  // Alt with a digit or sign: nothing on the PC we use
      }
      return;
    case State::kCsi:
    case State::kSs3Parameters:
      if (isSequenceBody(c)) return;
      state_ = State::kGround;
      if (!isSequenceFinal(c)) feedCharacter(c, keys);  // cut off: the rest is input
      return;
    case State::kSs3:
      if (c >= '0' && c <= ';') {
        state_ = State::kSs3Parameters;
        return;
      }
      state_ = State::kGround;
      if (c < 0x20 || c > 0x7E) feedCharacter(c, keys);
      return;
  }
}

void KeyDecoder::deliverCharacter(int c, std::deque<Key>& keys) {
  if (c == kDelete || c == 8) {
    keys.push_back({false, 8});
  } else if (c == 0) {
    keys.push_back({true, kCtrlAtScanCode});
  } else if (c > 0 && c < kDelete) {
    keys.push_back({false, static_cast<std::uint8_t>(c)});
  } else if (int code = cp437::fromUnicode(static_cast<char32_t>(c)); code > 0) {
    keys.push_back({false, static_cast<std::uint8_t>(code)});
  }
}

}  // namespace kori::platform
