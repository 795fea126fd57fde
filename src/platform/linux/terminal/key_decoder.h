// SPDX-License-Identifier: GPL-3.0-or-later
// Turns the bytes read from the terminal into keys the PC way: a character,
// or an extended key by its scan code. Pure (no terminal calls), so tests and
// fuzzers can drive it with any input and any clock.
//
// One read(2) is one unit: terminals and SSH send a key's whole sequence in
// one write, while two keys pressed apart come in two reads.
// - ESC and the next byte in the same read: Alt with that letter, or the
//   start of a key sequence (ESC [, ESC O). Anything else after it there is
//   Esc, then that key.
// - ESC at the end of a read is held until the escape delay has passed on the
//   monotonic clock, then it is Esc. A later read may continue it only with
//   the whole rest of a key sequence (ESC [ or ESC O split in two); anything
//   else is Esc, then the keys of that read.
// - Sequences are matched against the terminal's own key strings first, then
//   read by their shape (CSI ... final, SS3 x), which also covers the
//   progressive keyboard enhancement (CSI code ; mods u) and modifyOtherKeys
//   (CSI 27 ; mods ; code ~). Caps Lock and Num Lock in a modifier field are
//   no modifiers. Sequences of no use here are dropped whole.
// - The keyboard-enhancement answer (CSI ? flags u) is taken only while the
//   start-up query is open: a stray one later changes nothing. The
//   enhancement counts as on once a key has come in its form (CSI ... u);
//   from then on a lone ESC byte is Esc at once. ESC and a letter in one read
//   are Alt with it in every mode, so no answer of a terminal can take the
//   Alt commands away.
// - CSI R is F3 (kitty's enhanced F1..F4 are CSI P, Q, R, S); with
//   parameters it is the end of a cursor position report when one was asked
//   for, F3 otherwise.
// - Characters are decoded in the locale's encoding; a byte that is not valid
//   there is dropped alone. The eighth-bit form of an Alt command letter
//   (U+00E0..U+00FF, or the byte itself without UTF-8) is Alt with it.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "platform/platform.h"

namespace kori::platform {

// Key sequences that begin with ESC and the keys they stand for.
using KeySequences = std::map<std::string, Key, std::less<>>;

// How the terminal's bytes make characters.
enum class Codeset {
  kUtf8,        // decoded here; invalid bytes dropped one by one
  kSingleByte,  // every byte a character of its own value (the C locale)
  kLocale,      // another multibyte locale, through mbrtowc
};

inline constexpr std::int64_t kDefaultEscapeDelayMicros = 25000;

class KeyDecoder {
 public:
  explicit KeyDecoder(KeySequences sequences = {}, Codeset codeset = Codeset::kUtf8)
      : sequences_(std::move(sequences)), codeset_(codeset) {}

  void setSequences(KeySequences sequences) { sequences_ = std::move(sequences); }
  void setCodeset(Codeset codeset) { codeset_ = codeset; }
  void setEscapeDelay(std::int64_t micros) { escapeDelayMicros_ = micros; }

  // Decodes the bytes of one read, made at `nowMicros` on the monotonic
  // clock; finished keys are appended to `keys`.
  void feedRead(std::string_view bytes, std::int64_t nowMicros, std::deque<Key>& keys);
  // When held input becomes keys if nothing more arrives; -1: nothing held.
  std::int64_t deadline() const { return deadline_; }
  // Settles held input whose deadline has come by `nowMicros`.
  void expire(std::int64_t nowMicros, std::deque<Key>& keys);

  // The keyboard-enhancement query has been sent: its answer is taken until
  // the answer to the device-attributes query sent after it arrives, or
  // until `untilMicros` if that never comes.
  void openEnhancementQuery(std::int64_t untilMicros) { queryOpenUntil_ = untilMicros; }
  // True once, when the answer has just arrived: time to push the mode.
  bool takeEnhancementAnswer() { return std::exchange(answerPending_, false); }
  // Whether the terminal, asked for the enhancement, has sent a key in its
  // form.
  bool enhanced() const { return enhanced_; }
  // The next CSI row ; column R is the answer to a cursor position request.
  void expectCursorReport() { cursorReportAsked_ = true; }

 private:
  enum class Held { kNothing, kEscape, kSequence, kCharacter };
  enum class Step { kDone, kNeedMore };

  // Decodes buffer_ from `at`; stops early, holding the rest, when it needs
  // more bytes.
  void decode(std::size_t at, std::int64_t nowMicros, std::deque<Key>& keys);
  Step escape(std::size_t& at, std::deque<Key>& keys);
  // `joined`: the introducer came in the ESC's own read; a sequence split
  // between reads that makes no key is what was typed.
  Step sequence(std::size_t& at, bool joined, std::deque<Key>& keys);
  void typed(std::size_t from, std::size_t to, std::deque<Key>& keys) const;
  Step character(std::size_t& at, std::deque<Key>& keys);
  void hold(std::size_t from, Held what, std::int64_t nowMicros);
  void settleHeld(std::deque<Key>& keys);
  // Whether the sequence meant anything (a key, or an answer of the terminal).
  bool interpret(std::string_view sequence, std::deque<Key>& keys);
  bool interpretCsi(std::string_view body, char final, std::deque<Key>& keys);
  // A terminal's answer (CSI ? ...): whether it was one.
  bool interpretAnswer(char final);
  // A key by its code point and the modifier field as sent (keyboard
  // enhancement, modifyOtherKeys), mapped back to what the PC keyboard gives.
  bool keyForCode(int code, int sentModifiers, std::deque<Key>& keys) const;
  void deliverCharacter(char32_t character, std::deque<Key>& keys) const;

  KeySequences sequences_;
  Codeset codeset_;
  std::int64_t escapeDelayMicros_ = kDefaultEscapeDelayMicros;
  std::string buffer_;  // held bytes, then the read being decoded
  Held held_ = Held::kNothing;
  bool overlong_ = false;  // the held sequence grew too long: dropped at its end
  std::int64_t deadline_ = -1;
  std::int64_t queryOpenUntil_ = -1;  // -1: no query open
  bool answered_ = false;             // the mode was asked for
  bool answerPending_ = false;
  bool enhanced_ = false;
  bool cursorReportAsked_ = false;
};

// The eighth-bit Alt form: the Alt command letter (upper case) that a
// character U+00E0..U+00FF stands for, or 0.
char eighthBitAltLetter(char32_t character);

}  // namespace kori::platform
