// Terminal input as the terminal library hands it over (characters, key
// codes, pauses in the input) through the key decoder. Every key it gives is
// a character or a scan code the program knows, and between keys it holds at
// most a started Esc: a pause always leaves nothing half delivered.
//
// Input: each byte is a character, except 0xFF, which starts a unit:
//   FF 00 hi lo      key code hi * 256 + lo
//   FF 01            the input pauses
//   FF 02 b1 b2 b3   a character by its 24-bit value (Unicode scalars and beyond)
//   FF 03 b1..b4     any 32-bit value as a character
//   FF nn (nn > 3)   the byte FF as a character
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>

#include "fuzz_support.h"
#include "platform/keys.h"
#include "platform/linux/key_decoder.h"
#include "platform/linux/terminal_keys.h"

namespace kori::fuzz {
namespace {

using platform::Key;
using platform::KeyCodeTable;
using platform::KeyDecoder;
using platform::TerminalInput;

namespace keys = platform::keys;

constexpr int kEscape = 27;
// Ctrl+Home and the like get codes above the library's own range at run time.
constexpr int kFirstRuntimeCode = 0x300;

KeyCodeTable keyCodes() {
  KeyCodeTable table = platform::fixedKeyCodes();
  table[kFirstRuntimeCode] = {true, keys::kCtrlHome};
  table[kFirstRuntimeCode + 1] = {true, keys::kCtrlEnd};
  table[kFirstRuntimeCode + 2] = {true, keys::kCtrlPgUp};
  table[kFirstRuntimeCode + 3] = {true, keys::kCtrlPgDn};
  return table;
}

const KeyCodeTable& table() {
  static const KeyCodeTable codes = keyCodes();
  return codes;
}

// The scan codes a key may carry: the table's, Alt with a letter, Ctrl+@.
const std::set<std::uint8_t>& knownScanCodes() {
  static const std::set<std::uint8_t> codes = [] {
    std::set<std::uint8_t> known;
    for (const auto& [code, key] : table())
      if (key.extended) known.insert(key.code);
    for (char letter = 'A'; letter <= 'Z'; ++letter) known.insert(keys::altScanCode(letter));
    known.insert(3);  // Ctrl+@
    return known;
  }();
  return codes;
}

void checkKey(const Key& key) {
  if (key.extended) {
    FUZZ_CHECK(knownScanCodes().count(key.code) == 1);
  } else {
    // A character: never 0 (the mark of an extended key) and never DEL.
    FUZZ_CHECK(key.code != 0 && key.code != 127);
  }
}

bool isKey(const Key& key, bool extended, int code) {
  return key.extended == extended && key.code == code;
}

// On a copy: a pause gives at most the held Esc (or Alt+O), after which a
// plain letter comes out as itself and alone.
void checkNothingHalfHeld(const KeyDecoder& decoder) {
  KeyDecoder probe = decoder;
  std::deque<Key> keys;
  probe.inputPaused(keys);
  FUZZ_CHECK(keys.size() <= 1);
  if (keys.size() == 1)
    FUZZ_CHECK(isKey(keys[0], false, kEscape) || isKey(keys[0], true, keys::altScanCode('O')));
  keys.clear();
  probe.feed({false, 'q'}, keys);
  FUZZ_CHECK(keys.size() == 1 && isKey(keys[0], false, 'q'));
}

class Reader {
 public:
  Reader(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool done() const { return at_ >= size_; }
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  int bytes(int count) {
    std::uint32_t value = 0;
    for (int i = 0; i < count; ++i) value = value << 8 | byte();
    return static_cast<int>(value);
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

}  // namespace
}  // namespace kori::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  KeyDecoder decoder(table());
  Reader reader(data, size);
  std::deque<Key> keys;
  while (!reader.done()) {
    std::uint8_t byte = reader.byte();
    std::size_t before = keys.size();
    bool paused = false;
    bool keyCode = false;
    TerminalInput input{false, byte};
    if (byte == 0xFF) {
      switch (reader.byte()) {
        case 0:
          input = {true, reader.bytes(2)};
          keyCode = true;
          break;
        case 1:
          paused = true;
          break;
        case 2:
          input.value = reader.bytes(3);
          break;
        case 3:
          input.value = reader.bytes(4);
          break;
        default:
          break;  // the byte FF itself
      }
    }
    if (paused) {
      decoder.inputPaused(keys);
      FUZZ_CHECK(keys.size() - before <= 1);
    } else if (keyCode) {
      // A key code stands alone: the key it names, or nothing.
      decoder.feed(input, keys);
      auto known = table().find(input.value);
      FUZZ_CHECK(keys.size() - before == (known != table().end() ? 1u : 0u));
      if (known != table().end())
        FUZZ_CHECK(isKey(keys.back(), known->second.extended, known->second.code));
    } else {
      decoder.feed(input, keys);
      // The held Esc and the character after it, at most.
      FUZZ_CHECK(keys.size() - before <= 2);
    }
    for (std::size_t i = before; i < keys.size(); ++i) checkKey(keys[i]);
    checkNothingHalfHeld(decoder);
    // Only what is pending is kept between units.
    if (keys.size() > 64) keys.clear();
  }
  std::size_t before = keys.size();
  decoder.inputPaused(keys);
  for (std::size_t i = before; i < keys.size(); ++i) checkKey(keys[i]);
  checkNothingHalfHeld(decoder);
  return 0;
}
