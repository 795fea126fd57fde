// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/terminal/key_decoder.h"

#include <cwchar>

#include "platform/cp437.h"
#include "platform/keys.h"

namespace kori::platform {
namespace {

namespace keys = platform::keys;

constexpr unsigned char kEscape = 27;
constexpr char32_t kDelete = 127;
constexpr char32_t kLineFeed = 10;
// Ctrl+@ is 0 followed by scan code 3 on the PC, so a 0 is never mistaken for
// the start of an extended key.
constexpr std::uint8_t kCtrlAtScanCode = 3;
// The 5 of the number pad without Num Lock.
constexpr std::uint8_t kKeypadCentre = 76;
// Longer sequences are no key of any terminal: kept short, then dropped.
constexpr std::size_t kLongestSequence = 64;

// Modifier bits of the keyboard enhancement and modifyOtherKeys (the value
// sent is 1 + these bits).
constexpr int kShift = 1, kAlt = 2, kCtrl = 4, kSuper = 8, kHyper = 16, kMeta = 32;
constexpr int kCapsLock = 64, kNumLock = 128;
constexpr int kLocks = kCapsLock | kNumLock;

constexpr Key kEscKey{false, keys::kEsc};

bool isLetter(unsigned char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char upper(char32_t c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); }
// Parameter and intermediate bytes of a control sequence, and its final byte.
bool isSequenceBody(unsigned char c) { return c >= 0x20 && c <= 0x3F; }
bool isSequenceFinal(unsigned char c) { return c >= 0x40 && c <= 0x7E; }
bool isSs3Parameter(unsigned char c) { return c >= '0' && c <= ';'; }

Key extended(std::uint8_t scanCode) { return {true, scanCode}; }

// Keys by the final byte of CSI 1 ; mods X and SS3 X.
bool keyForFinal(char final, bool ss3, Key& key) {
  switch (final) {
    case 'A':
      key = extended(keys::kUp);
      return true;
    case 'B':
      key = extended(keys::kDown);
      return true;
    case 'C':
      key = extended(keys::kRight);
      return true;
    case 'D':
      key = extended(keys::kLeft);
      return true;
    case 'E':
      key = extended(kKeypadCentre);
      return true;
    case 'F':
      key = extended(keys::kEnd);
      return true;
    case 'H':
      key = extended(keys::kHome);
      return true;
    case 'P':
      key = extended(keys::kF1);
      return true;
    case 'Q':
      key = extended(keys::kF1 + 1);
      return true;
    case 'R':
      key = extended(keys::kF1 + 2);
      return true;
    case 'S':
      key = extended(keys::kF1 + 3);
      return true;
    case 'Z':
      key = extended(keys::kShiftTab);
      return !ss3;
    case 'M':
      key = {false, keys::kEnter};
      return ss3;
    default:
      return false;
  }
}

// Keys by the number of CSI n ; mods ~.
bool keyForTilde(int number, Key& key) {
  static constexpr std::pair<int, std::uint8_t> kTildeKeys[] = {
      {1, keys::kHome},    {2, keys::kIns},     {3, keys::kDel},     {4, keys::kEnd},
      {5, keys::kPgUp},    {6, keys::kPgDn},    {7, keys::kHome},    {8, keys::kEnd},
      {11, keys::kF1},     {12, keys::kF1 + 1}, {13, keys::kF1 + 2}, {14, keys::kF1 + 3},
      {15, keys::kF1 + 4}, {17, keys::kF1 + 5}, {18, keys::kF1 + 6}, {19, keys::kF1 + 7},
      {20, keys::kF1 + 8}, {21, keys::kF10},    {23, keys::kF11},    {24, keys::kF12},
  };
  for (auto [n, scanCode] : kTildeKeys) {
    if (n == number) {
      key = extended(scanCode);
      return true;
    }
  }
  return false;
}

// The keypad keys of the keyboard enhancement (private-use code points).
bool keyForKeypadCode(int code, Key& key) {
  constexpr int kKeypadZero = 57399, kKeypadBegin = 57427;
  if (code < kKeypadZero || code > kKeypadBegin) return false;
  static constexpr char kKeypadCharacters[] = "0123456789./*-+\r=,";
  int index = code - kKeypadZero;
  if (index < static_cast<int>(sizeof kKeypadCharacters) - 1) {
    key = {false, static_cast<std::uint8_t>(kKeypadCharacters[index])};
    return true;
  }
  static constexpr std::uint8_t kKeypadKeys[] = {
      keys::kLeft, keys::kRight, keys::kUp,  keys::kDown, keys::kPgUp,  keys::kPgDn,
      keys::kHome, keys::kEnd,   keys::kIns, keys::kDel,  kKeypadCentre};
  key = extended(kKeypadKeys[index - (sizeof kKeypadCharacters - 1)]);
  return true;
}

// A key with modifiers as the PC has it: Ctrl with Home, End, PgUp and PgDn;
// other combinations are of no use here.
bool applyModifiers(int modifiers, Key& key) {
  if (modifiers == 0) return true;
  if (modifiers != kCtrl || !key.extended) return false;
  static constexpr std::pair<std::uint8_t, std::uint8_t> kCtrlKeys[] = {
      {keys::kHome, keys::kCtrlHome},
      {keys::kEnd, keys::kCtrlEnd},
      {keys::kPgUp, keys::kCtrlPgUp},
      {keys::kPgDn, keys::kCtrlPgDn},
  };
  for (auto [plain, withCtrl] : kCtrlKeys) {
    if (key.code == plain) {
      key.code = withCtrl;
      return true;
    }
  }
  return false;
}

// The modifier bits of a sent value (1 + bits), locks left out.
int modifierBits(int sent) { return sent > 1 ? (sent - 1) & ~kLocks : 0; }
bool capsLockIn(int sent) { return sent > 1 && ((sent - 1) & kCapsLock); }

// Ctrl with a character that is not a letter, as xterm sends it.
char32_t controlOf(char32_t c) {
  switch (c) {
    case '@':
    case ' ':
    case '2':
      return 0;
    case '[':
    case '3':
      return 27;
    case '\\':
    case '4':
      return 28;
    case ']':
    case '5':
      return 29;
    case '^':
    case '6':
      return 30;
    case '_':
    case '/':
    case '7':
      return 31;
    case '8':
    case '?':
      return kDelete;
    default:
      return c;
  }
}

}  // namespace

char eighthBitAltLetter(char32_t character) {
  if (character < 0xE0 || character > 0xFF) return 0;
  char letter = upper(character - 0x80);
  if (letter < 'A' || letter > 'Z') return 0;
  return keys::kAltCommandLetters.find(letter) != std::string_view::npos ? letter : 0;
}

void KeyDecoder::feedRead(std::string_view bytes, std::int64_t nowMicros, std::deque<Key>& keys) {
  if (bytes.empty()) return;
  if (queryOpenUntil_ >= 0 && nowMicros >= queryOpenUntil_) queryOpenUntil_ = -1;
  Held previous = std::exchange(held_, Held::kNothing);
  deadline_ = -1;
  // A held ESC goes on only as a sequence split between two reads.
  if (previous == Held::kEscape && bytes[0] != '[' && bytes[0] != 'O') {
    keys.push_back(kEscKey);
    buffer_.clear();
    previous = Held::kNothing;
  }
  buffer_.append(bytes);
  std::size_t at = 0;
  if (previous == Held::kSequence) {
    if (sequence(at, true, keys) == Step::kNeedMore) {
      hold(0, Held::kSequence, nowMicros);
      return;
    }
  } else if (previous == Held::kEscape) {
    // The rest of a split sequence comes whole in this read; if it does not,
    // the keys were typed (Esc, then O and M of OM3ABC one by one).
    if (sequence(at, false, keys) == Step::kNeedMore) {
      typed(0, buffer_.size(), keys);
      buffer_.clear();
      return;
    }
  }
  decode(at, nowMicros, keys);
}

void KeyDecoder::expire(std::int64_t nowMicros, std::deque<Key>& keys) {
  if (deadline_ >= 0 && nowMicros >= deadline_) settleHeld(keys);
}

void KeyDecoder::decode(std::size_t at, std::int64_t nowMicros, std::deque<Key>& keys) {
  while (at < buffer_.size()) {
    std::size_t start = at;
    auto c = static_cast<unsigned char>(buffer_[at]);
    if (c == kEscape) {
      if (at + 1 == buffer_.size() && !enhanced_) {
        hold(start, Held::kEscape, nowMicros);
        return;
      }
      if (escape(at, keys) == Step::kNeedMore) {
        hold(start, Held::kSequence, nowMicros);
        return;
      }
    } else if (c >= 0x80 && codeset_ != Codeset::kSingleByte) {
      if (character(at, keys) == Step::kNeedMore) {
        hold(start, Held::kCharacter, nowMicros);
        return;
      }
    } else {
      deliverCharacter(c, keys);
      ++at;
    }
  }
  buffer_.clear();
}

KeyDecoder::Step KeyDecoder::escape(std::size_t& at, std::deque<Key>& keys) {
  if (at + 1 == buffer_.size()) {  // with the enhancement on: Esc at once
    keys.push_back(kEscKey);
    ++at;
    return Step::kDone;
  }
  auto next = static_cast<unsigned char>(buffer_[at + 1]);
  if (next == '[' || next == 'O') return sequence(at, true, keys);
  // Whatever the terminal said of its mode: a terminal that claims the
  // enhancement and still sends ESC-prefix Alt must keep Alt+X.
  if (isLetter(next)) {
    keys.push_back(extended(keys::altScanCode(upper(next))));
    at += 2;
    return Step::kDone;
  }
  // Not Alt with anything the PC has: the Esc, then the key on its own.
  keys.push_back(kEscKey);
  ++at;
  return Step::kDone;
}

KeyDecoder::Step KeyDecoder::sequence(std::size_t& at, bool joined, std::deque<Key>& keys) {
  std::size_t size = buffer_.size();
  std::size_t end = at + 2;
  bool csi = buffer_[at + 1] == '[';
  if (csi && end < size && buffer_[end] == '[') {
    // The Linux console's F1..F5: ESC [ [ and a letter.
    if (++end == size) return Step::kNeedMore;
  } else {
    auto parameter = csi ? isSequenceBody : isSs3Parameter;
    while (end < size && parameter(static_cast<unsigned char>(buffer_[end]))) ++end;
    if (end - at > kLongestSequence) {
      // Nothing sends this: keep only the introducer and drop it at its end.
      buffer_.erase(at + 2, end - at - 2);
      size = buffer_.size();
      end = at + 2;
      overlong_ = true;
    }
    if (end == size) return Step::kNeedMore;
  }
  auto last = static_cast<unsigned char>(buffer_[end]);
  bool ends = csi ? isSequenceFinal(last) : last >= 0x20 && last <= 0x7E;
  if (!ends) {
    // Cut off by a control character or another ESC: the sequence is dropped
    // and that byte is decoded on its own.
    if (!joined && !overlong_) typed(at, end, keys);
    overlong_ = false;
    at = end;
    return Step::kDone;
  }
  bool meant = !std::exchange(overlong_, false) &&
               interpret(std::string_view(buffer_).substr(at, end + 1 - at), keys);
  if (!meant && !joined) typed(at, end + 1, keys);
  at = end + 1;
  return Step::kDone;
}

void KeyDecoder::typed(std::size_t from, std::size_t to, std::deque<Key>& keys) const {
  keys.push_back(kEscKey);
  for (std::size_t i = from + 1; i < to; ++i)
    deliverCharacter(static_cast<unsigned char>(buffer_[i]), keys);
}

KeyDecoder::Step KeyDecoder::character(std::size_t& at, std::deque<Key>& keys) {
  std::size_t left = buffer_.size() - at;
  if (codeset_ == Codeset::kLocale) {
    std::mbstate_t state{};
    wchar_t wide = 0;
    std::size_t used = std::mbrtowc(&wide, buffer_.data() + at, left, &state);
    if (used == static_cast<std::size_t>(-2)) return Step::kNeedMore;
    if (used == static_cast<std::size_t>(-1) || used == 0) {
      ++at;  // invalid here: this byte alone
      return Step::kDone;
    }
    at += used;
    deliverCharacter(static_cast<char32_t>(wide), keys);
    return Step::kDone;
  }
  // UTF-8, with the ranges that exclude overlong forms, surrogates and values
  // past U+10FFFF.
  auto lead = static_cast<unsigned char>(buffer_[at]);
  std::size_t length = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    ++at;  // a continuation byte or a lead that never starts a character
    return Step::kDone;
  }
  char32_t value = lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) {
    if (k == left) return Step::kNeedMore;
    auto next = static_cast<unsigned char>(buffer_[at + k]);
    if (next < low || next > high) {
      at += k;  // the bytes so far are dropped; `next` starts anew
      return Step::kDone;
    }
    value = value << 6 | (next & 0x3F);
    low = 0x80;
    high = 0xBF;
  }
  at += length;
  deliverCharacter(value, keys);
  return Step::kDone;
}

void KeyDecoder::hold(std::size_t from, Held what, std::int64_t nowMicros) {
  buffer_.erase(0, from);
  held_ = what;
  deadline_ = nowMicros + escapeDelayMicros_;
}

void KeyDecoder::settleHeld(std::deque<Key>& keys) {
  if (held_ == Held::kEscape) keys.push_back(kEscKey);
  // Only ESC and its introducer, in one read: Alt+O, or Esc and '['.
  if (held_ == Held::kSequence && buffer_.size() == 2 && !overlong_) {
    if (buffer_[1] == 'O') {
      keys.push_back(extended(keys::altScanCode('O')));
    } else {
      typed(0, 2, keys);
    }
  }
  // A terminal's sequence or a character cut off by the pause is dropped.
  buffer_.clear();
  held_ = Held::kNothing;
  overlong_ = false;
  deadline_ = -1;
}

bool KeyDecoder::interpret(std::string_view sequence, std::deque<Key>& keys) {
  if (auto known = sequences_.find(sequence); known != sequences_.end()) {
    keys.push_back(known->second);
    return true;
  }
  char final = sequence.back();
  if (sequence[1] == 'O') {
    Key key;
    if (sequence.size() != 3 || !keyForFinal(final, true, key)) return false;
    keys.push_back(key);
    return true;
  }
  if (sequence[2] == '[') return false;  // a console key of no use here
  return interpretCsi(sequence.substr(2, sequence.size() - 3), final, keys);
}

bool KeyDecoder::interpretAnswer(char final) {
  bool queryOpen = queryOpenUntil_ >= 0;
  if (final == 'u') {
    if (queryOpen) answered_ = answerPending_ = true;
    queryOpenUntil_ = -1;  // one answer per query
    return true;
  }
  // The device attributes come after the enhancement's answer, if any.
  if (final == 'c') {
    queryOpenUntil_ = -1;
    return true;
  }
  return false;
}

bool KeyDecoder::interpretCsi(std::string_view body, char final, std::deque<Key>& keys) {
  char prefix = 0;
  if (!body.empty() && body[0] >= '<' && body[0] <= '?') {
    prefix = body[0];
    body.remove_prefix(1);
  }
  // Up to three parameters, each its first sub-parameter; 0 when left out.
  int parameters[3] = {0, 0, 0};
  int count = 1;
  bool subParameter = false;
  for (char c : body) {
    if (c >= '0' && c <= '9') {
      if (subParameter || count > 3) continue;
      int& value = parameters[count - 1];
      if (value < 10000000) value = value * 10 + (c - '0');
    } else if (c == ';') {
      ++count;
      subParameter = false;
    } else if (c == ':') {
      subParameter = true;
    } else {
      return false;  // intermediate bytes: not a key
    }
  }
  if (prefix == '?') return interpretAnswer(final);
  if (prefix != 0) return false;
  if (final == 'R' && !body.empty() && std::exchange(cursorReportAsked_, false)) return true;
  int modifiers = modifierBits(parameters[1]);
  Key key;
  if (final == 'u') {
    bool meant = keyForCode(parameters[0], parameters[1], keys);
    enhanced_ |= meant && answered_;
    return meant;
  }
  if (final == '~' && parameters[0] == 27)
    return keyForCode(parameters[2], parameters[1], keys);  // modifyOtherKeys
  bool known = final == '~' ? keyForTilde(parameters[0], key) : keyForFinal(final, false, key);
  if (!known) return false;
  if (key.extended && key.code == keys::kShiftTab) modifiers &= ~kShift;  // Shift is in the key
  if (applyModifiers(modifiers, key)) keys.push_back(key);
  return true;  // a key, even where its modifiers make it one of no use
}

bool KeyDecoder::keyForCode(int code, int sentModifiers, std::deque<Key>& keys) const {
  int modifiers = modifierBits(sentModifiers);
  if (code == keys::kEsc) {
    keys.push_back(kEscKey);
    return true;
  }
  if (modifiers & (kSuper | kHyper)) return true;
  bool alt = modifiers & (kAlt | kMeta);
  bool ctrl = modifiers & kCtrl;
  bool shift = modifiers & kShift;
  Key key;
  if (keyForKeypadCode(code, key)) {
    if (alt) return true;
    if (!key.extended) {
      keys.push_back(key);
    } else if (applyModifiers(modifiers & ~kShift, key)) {
      keys.push_back(key);
    }
    return true;
  }
  if (code >= 57344 && code <= 63743) return true;  // other keys of the private-use area
  if (code <= 0 || code > 0x10FFFF) return false;
  char32_t c = static_cast<char32_t>(code);
  if (c == keys::kEnter || c == keys::kTab || c == kDelete || c == keys::kBackspace) {
    if (alt) return true;
    if (c == keys::kTab && shift) {
      keys.push_back(extended(keys::kShiftTab));
    } else {
      deliverCharacter(c, keys);
    }
    return true;
  }
  if (c < 0x80 && isLetter(static_cast<unsigned char>(c))) {
    if (alt) {
      keys.push_back(extended(keys::altScanCode(upper(c))));
    } else if (ctrl) {
      deliverCharacter(c & 0x1F, keys);
    } else {
      bool capital = shift != capsLockIn(sentModifiers);
      deliverCharacter(capital ? static_cast<char32_t>(upper(c)) : c, keys);
    }
    return true;
  }
  if (alt) return true;  // Alt with a digit or a sign: nothing on the PC we use
  deliverCharacter(ctrl ? controlOf(c) : c, keys);
  return true;
}

void KeyDecoder::deliverCharacter(char32_t c, std::deque<Key>& keys) const {
  if (c == kLineFeed) {
    keys.push_back({false, keys::kEnter});  // some terminals' keypad Enter
  } else if (c == kDelete || c == keys::kBackspace) {
    keys.push_back({false, keys::kBackspace});
  } else if (c == 0) {
    keys.push_back(extended(kCtrlAtScanCode));
  } else if (c < kDelete) {
    keys.push_back({false, static_cast<std::uint8_t>(c)});
  } else if (char letter = eighthBitAltLetter(c)) {
    keys.push_back(extended(keys::altScanCode(letter)));
  } else if (int code = cp437::fromUnicode(c); code > 0) {
    keys.push_back({false, static_cast<std::uint8_t>(code)});
  }
}

}  // namespace kori::platform
