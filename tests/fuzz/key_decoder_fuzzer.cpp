// SPDX-License-Identifier: GPL-3.0-or-later
// The bytes of terminal reads, with the time between them, through the key
// decoder. Every key it gives is a character or a scan code the program
// knows; held input is never more than a pending Esc (or Esc and '[', Alt+O)
// once its time is up; and after that a plain letter comes out as itself.
//
// Input: the first byte picks the locale (bit 0 clear: UTF-8, set: the C
// locale's single bytes) and whether the keyboard-enhancement query is open
// (bit 1); then each byte is read input, except 0xFF, which starts:
//   FF 00     the read ends here; the next one follows at once
//   FF 01     the read ends and a few milliseconds pass (within the delay)
//   FF 02     the read ends and the escape delay passes
//   FF nn     (nn > 2) the byte FF in the read
#include <cstddef>
#include <cstdint>
#include <deque>
#include <set>
#include <string>

#include "fuzz_support.h"
#include "platform/keys.h"
#include "platform/linux/terminal/key_decoder.h"
#include "platform/linux/terminal/terminal_keys.h"

namespace kori::fuzz {
namespace {

using platform::Key;
using platform::KeyDecoder;
using platform::KeySequences;

namespace keys = platform::keys;

constexpr int kEscape = 27;
constexpr std::int64_t kDelay = platform::kDefaultEscapeDelayMicros;

const KeySequences& sequences() {
  static const KeySequences table =
      platform::keySequences([](const char*) -> const char* { return nullptr; });
  return table;
}

// The scan codes a key may carry: the table's, Alt with a letter, Ctrl+@,
// the keypad centre.
const std::set<std::uint8_t>& knownScanCodes() {
  static const std::set<std::uint8_t> codes = [] {
    std::set<std::uint8_t> known;
    for (const auto& [sequence, key] : sequences())
      if (key.extended) known.insert(key.code);
    for (char letter = 'A'; letter <= 'Z'; ++letter) known.insert(keys::altScanCode(letter));
    known.insert(3);   // Ctrl+@
    known.insert(76);  // the keypad centre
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

// On a copy: once its time is up, what is held gives at most two keys (Esc
// and '[', or Alt+O, or Esc), and a plain letter read after it is itself.
void checkNothingHalfHeld(const KeyDecoder& decoder, std::int64_t now) {
  KeyDecoder probe = decoder;
  std::deque<Key> keys;
  FUZZ_CHECK(probe.deadline() == -1 || probe.deadline() <= now + kDelay);
  probe.expire(now + kDelay, keys);
  FUZZ_CHECK(keys.size() <= 2);
  if (!keys.empty())
    FUZZ_CHECK(isKey(keys[0], false, kEscape) || isKey(keys[0], true, keys::altScanCode('O')));
  FUZZ_CHECK(probe.deadline() == -1);
  keys.clear();
  probe.feedRead("q", now + kDelay, keys);
  FUZZ_CHECK(keys.size() == 1 && isKey(keys[0], false, 'q'));
  // With the keyboard enhancement on, a lone ESC is Esc at once.
  if (probe.enhanced()) {
    keys.clear();
    probe.feedRead("\033", now + kDelay, keys);
    FUZZ_CHECK(keys.size() == 1 && isKey(keys[0], false, kEscape) && probe.deadline() == -1);
  }
}

}  // namespace
}  // namespace kori::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kori;
  using namespace kori::fuzz;
  if (size == 0) return 0;
  KeyDecoder decoder(sequences(),
                     data[0] % 2 == 0 ? platform::Codeset::kUtf8 : platform::Codeset::kSingleByte);
  std::deque<Key> keys;
  std::int64_t now = 1000000;
  if (data[0] & 2) decoder.openEnhancementQuery(now + 10 * kDelay);
  std::string read;
  auto endRead = [&](std::int64_t pause) {
    std::size_t before = keys.size();
    decoder.feedRead(read, now, keys);
    // Each byte makes a key at most, and a held Esc comes out with them.
    FUZZ_CHECK(keys.size() - before <= read.size() + 1);
    // Whatever a read leaves held waits the delay from then (an empty read
    // changes nothing).
    if (!read.empty() && decoder.deadline() != -1) FUZZ_CHECK(decoder.deadline() == now + kDelay);
    read.clear();
    now += pause;
    decoder.expire(now, keys);
    for (std::size_t i = before; i < keys.size(); ++i) checkKey(keys[i]);
    checkNothingHalfHeld(decoder, now);
    // Whatever came before, ESC and a letter in one read are Alt with it.
    KeyDecoder probe = decoder;
    std::deque<Key> settled, alt;
    probe.expire(now + kDelay, settled);
    probe.feedRead("\033x", now + kDelay, alt);
    FUZZ_CHECK(alt.size() == 1 && isKey(alt[0], true, keys::altScanCode('X')));
    if (keys.size() > 64) keys.clear();  // only what is pending is kept
  };
  for (std::size_t at = 1; at < size; ++at) {
    if (data[at] != 0xFF || at + 1 == size) {
      read.push_back(static_cast<char>(data[at]));
      continue;
    }
    switch (data[++at]) {
      case 0:
        endRead(0);
        break;
      case 1:
        endRead(kDelay / 5);
        break;
      case 2:
        endRead(kDelay);
        break;
      default:
        read.push_back('\xFF');
        break;
    }
  }
  endRead(kDelay);
  FUZZ_CHECK(decoder.deadline() == -1);
  return 0;
}
