// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/keys.h"
#include "platform/linux/terminal/terminal_keys.h"

namespace kori::platform {
namespace {

// Terminal input as read(2) hands it over: the bytes of one read, or time
// passing without input.
struct Step {
  enum Kind { kRead, kWait } kind;
  std::string bytes;
  int millis = 0;
};
Step read(std::string bytes) { return {Step::kRead, std::move(bytes)}; }
Step after(int millis) { return {Step::kWait, {}, millis}; }

Key character(int c) { return {false, static_cast<std::uint8_t>(c)}; }
Key scan(int c) { return {true, static_cast<std::uint8_t>(c)}; }
Key alt(char letter) { return scan(keys::altScanCode(letter)); }
const Key kEsc = character(27);

std::string show(const std::vector<Key>& keys) {
  std::string out;
  for (Key key : keys)
    out.append(key.extended ? "E" : "C").append(std::to_string(key.code)).append(" ");
  return out;
}

// The sequences of a terminal whose entry has none of its own.
KeySequences fallbacksOnly() {
  return keySequences([](const char*) -> const char* { return nullptr; });
}

// Decodes the steps on a virtual clock; at the end the input pauses long
// enough for everything held to settle.
std::vector<Key> decode(const std::vector<Step>& steps, Codeset codeset = Codeset::kUtf8) {
  KeyDecoder decoder(fallbacksOnly(), codeset);
  std::deque<Key> keys;
  std::int64_t now = 1000000;
  for (const Step& step : steps) {
    if (step.kind == Step::kRead) {
      decoder.expire(now, keys);
      decoder.feedRead(step.bytes, now, keys);
    } else {
      now += step.millis * 1000;
      decoder.expire(now, keys);
    }
  }
  decoder.expire(now + 1000000, keys);
  return {keys.begin(), keys.end()};
}

struct Case {
  std::string name;
  std::vector<Step> steps;
  std::vector<Key> expected;
};

void expectCases(const std::vector<Case>& cases, Codeset codeset = Codeset::kUtf8) {
  for (const Case& c : cases) EXPECT_EQ(show(decode(c.steps, codeset)), show(c.expected)) << c.name;
}

TEST(KeyDecoder, DecodesTheDosWay) {
  expectCases({
      {"a letter", {read("a")}, {character('a')}},
      {"Enter", {read("\r")}, {character(13)}},
      {"Ctrl+J stays 10", {read("\n")}, {character(10)}},
      {"Tab", {read("\t")}, {character(9)}},
      {"Ctrl+A and Ctrl+Z", {read("\x01\x1a")}, {character(1), character(26)}},
      {"Ctrl+C, Ctrl+S, Ctrl+Q, Ctrl+\\",
       {read("\x03\x13\x11\x1c")},
       {character(3), character(19), character(17), character(28)}},
      {"Backspace as 127", {read("\x7f")}, {character(8)}},
      {"Backspace as 8", {read("\b")}, {character(8)}},
      {"Ctrl+@ is 0 then 3, never a lone 0", {read(std::string(1, '\0'))}, {scan(3)}},
      {"F1 in application mode", {read("\033OP")}, {scan(59)}},
      {"F3 as the console and kitty send it", {read("\033[13~")}, {scan(61)}},
      {"F1 of the Linux console", {read("\033[[A")}, {scan(59)}},
      {"Up", {read("\033[A")}, {scan(72)}},
      {"Ctrl+Home", {read("\033[1;5H")}, {scan(119)}},
      {"Ctrl+PgDn", {read("\033[6;5~")}, {scan(118)}},
      {"Shift+Tab", {read("\033[Z")}, {scan(15)}},
      {"keypad Enter", {read("\033OM")}, {character(13)}},
      {"a modifier of no use here drops the key", {read("\033[1;2Pq")}, {character('q')}},
      {"unknown CSI sequence dropped whole", {read("\033[99~q")}, {character('q')}},
      {"unknown CSI with parameters",
       {read("\033[1;5X\033[200~ok")},
       {character('o'), character('k')}},
      {"CSI cut off by a control character", {read("\033[12\r")}, {character(13)}},
      {"CSI cut off by Alt+x", {read("\033[\033x")}, {alt('X')}},
      {"a sequence split inside its parameters", {read("\033[1;"), read("5H")}, {scan(119)}},
      {"a sequence past any terminal's length is dropped",
       {read("\033[" + std::string(100, '1')), read(std::string(100, '2') + "~q")},
       {character('q')}},
      {"unknown SS3 sequence dropped whole", {read("\033Ozs")}, {character('s')}},
      {"SS3 with parameters", {read("\033O5Pt")}, {character('t')}},
      {"a letter of code page 437", {read("ä")}, {character(132)}},
      {"a glyph the code page lacks is dropped", {read("€x")}, {character('x')}},
      {"a control glyph never makes a control character", {read("•")}, {}},
      {"a C1 control is dropped", {read("\u0085")}, {}},
      {"a byte-order mark is dropped",
       {read("\xEF\xBB\xBF"
             "a")},
       {character('a')}},
  });
}

// One read is one unit: ESC and a letter are Alt only when they come in the
// same read; in a later read only the rest of a key sequence continues ESC.
TEST(KeyDecoder, EscIsAltOnlyWithTheRestOfItsOwnRead) {
  expectCases({
      {"Esc alone becomes Esc when its time is up", {read("\033"), after(30)}, {kEsc}},
      {"Alt+x in one read", {read("\033x")}, {alt('X')}},
      {"Alt+Shift+x is Alt+X too", {read("\033X")}, {alt('X')}},
      {"Alt+q and Alt+m, the ends of the rows", {read("\033q\033m")}, {alt('Q'), alt('M')}},
      {"Esc, then a letter 5 ms later",
       {read("\033"), after(5), read("k")},
       {kEsc, character('k')}},
      {"Esc, then a call typed fast",
       {read("OK1AA"), read("\033"), after(3), read("d"), read("l"), read("1")},
       {character('O'), character('K'), character('1'), character('A'), character('A'), kEsc,
        character('d'), character('l'), character('1')}},
      {"Esc, then O and a call letter in a later read",
       {read("\033"), after(2), read("OK1")},
       {kEsc, character('O'), character('K'), character('1')}},
      {"Esc, then O and M one by one",
       {read("\033"), read("O"), read("M")},
       {kEsc, character('O'), character('M')}},
      {"Esc and a digit in one read are both kept", {read("\0331")}, {kEsc, character('1')}},
      {"Esc, then a digit", {read("\033"), after(5), read("5")}, {kEsc, character('5')}},
      {"Esc, then a sign", {read("\033"), read("-")}, {kEsc, character('-')}},
      {"Esc, then Space", {read("\033"), read(" ")}, {kEsc, character(' ')}},
      {"Esc and Space in one read", {read("\033 ")}, {kEsc, character(' ')}},
      {"Esc then Enter", {read("\033\r")}, {kEsc, character(13)}},
      {"two Escs", {read("\033\033")}, {kEsc, kEsc}},
      {"a sequence split after its ESC", {read("\033"), after(10), read("[A")}, {scan(72)}},
      {"the rest of a sequence in a later read that is no key",
       {read("\033"), read("[99~")},
       {kEsc, character('['), character('9'), character('9'), character('~')}},
      {"ESC [ alone in one read becomes Esc and [",
       {read("\033["), after(30), read("a")},
       {kEsc, character('['), character('a')}},
      {"ESC O alone in one read is Alt+O", {read("\033O")}, {alt('O')}},
  });
}

TEST(KeyDecoder, HeldEscSettlesAtItsDeadline) {
  KeyDecoder decoder(fallbacksOnly());
  decoder.setEscapeDelay(100000);
  std::deque<Key> keys;
  EXPECT_EQ(decoder.deadline(), -1);
  decoder.feedRead("\033", 5000, keys);
  EXPECT_EQ(decoder.deadline(), 105000);
  decoder.expire(104999, keys);
  EXPECT_TRUE(keys.empty());
  decoder.expire(105000, keys);
  EXPECT_EQ(show({keys.begin(), keys.end()}), show({kEsc}));
  EXPECT_EQ(decoder.deadline(), -1);
  // A character split between reads is held the same way, then dropped.
  keys.clear();
  decoder.feedRead("\xC3", 200000, keys);
  EXPECT_EQ(decoder.deadline(), 300000);
  decoder.expire(300000, keys);
  decoder.feedRead("a", 300001, keys);
  EXPECT_EQ(show({keys.begin(), keys.end()}), show({character('a')}));
}

// What the progressive keyboard enhancement and modifyOtherKeys send, mapped
// back to the keys the same presses give without them.
TEST(KeyDecoder, ReadsTheEnhancedKeyboardReports) {
  expectCases({
      {"Esc", {read("\033[27u")}, {kEsc}},
      {"Alt+K", {read("\033[107;3u")}, {alt('K')}},
      {"Alt+X with Caps Lock on", {read("\033[120;67u")}, {alt('X')}},
      {"Alt+Shift+h", {read("\033[104;4u")}, {alt('H')}},
      {"Ctrl+C", {read("\033[99;5u")}, {character(3)}},
      {"Ctrl+I is Tab", {read("\033[105;5u")}, {character(9)}},
      {"Ctrl+Space is Ctrl+@", {read("\033[32;5u")}, {scan(3)}},
      {"Ctrl+[ is Esc", {read("\033[91;5u")}, {kEsc}},
      {"Shift+a", {read("\033[97;2u")}, {character('A')}},
      {"Enter", {read("\033[13u")}, {character(13)}},
      {"Shift+Tab", {read("\033[9;2u")}, {scan(15)}},
      {"Backspace", {read("\033[127u")}, {character(8)}},
      {"keypad Enter", {read("\033[57414u")}, {character(13)}},
      {"keypad 7", {read("\033[57406u")}, {character('7')}},
      {"keypad Home with Ctrl", {read("\033[57423;5u")}, {scan(119)}},
      {"Alt+1 is of no use", {read("\033[49;3ux")}, {character('x')}},
      {"Super+a is the desktop's", {read("\033[97;9ux")}, {character('x')}},
      {"Caps Lock alone", {read("\033[57358ux")}, {character('x')}},
      {"sub-parameters are skipped", {read("\033[97:65;3:1u")}, {alt('A')}},
      {"F1", {read("\033[P")}, {scan(59)}},
      {"Ctrl+End", {read("\033[1;5F")}, {scan(117)}},
      {"modifyOtherKeys Alt+K", {read("\033[27;3;107~")}, {alt('K')}},
      {"modifyOtherKeys Ctrl+C", {read("\033[27;5;99~")}, {character(3)}},
      {"modifyOtherKeys Ctrl+Enter", {read("\033[27;5;13~")}, {character(13)}},
      {"modifyOtherKeys Shift+Tab", {read("\033[27;2;9~")}, {scan(15)}},
      {"modifyOtherKeys Ctrl+Space", {read("\033[27;5;32~")}, {scan(3)}},
      {"a device answer is no key", {read("\033[?1;2cq")}, {character('q')}},
  });
}

TEST(KeyDecoder, OnceTheTerminalAnswersTheEnhancementQueryEscIsEscAtOnce) {
  KeyDecoder decoder(fallbacksOnly());
  std::deque<Key> keys;
  decoder.feedRead("\033", 0, keys);
  EXPECT_FALSE(decoder.enhanced());
  EXPECT_NE(decoder.deadline(), -1);  // without the answer the ESC waits
  decoder.expire(1000000, keys);
  keys.clear();

  decoder.feedRead("\033[?0u", 1000000, keys);
  EXPECT_TRUE(decoder.enhanced());
  EXPECT_TRUE(decoder.takeEnhancementAnswer());
  EXPECT_FALSE(decoder.takeEnhancementAnswer());
  EXPECT_TRUE(keys.empty());

  decoder.feedRead("\033", 1000001, keys);
  EXPECT_EQ(decoder.deadline(), -1);
  // Alt comes encoded now, so ESC and a letter are two keys.
  decoder.feedRead("\033k", 1000002, keys);
  EXPECT_EQ(show({keys.begin(), keys.end()}), show({kEsc, kEsc, character('k')}));
}

// Stock xterm sends Alt as the eighth bit: U+00E0..U+00FF in UTF-8, the byte
// itself without it. Only the letters of the Alt commands turn into Alt.
TEST(KeyDecoder, EighthBitFormsOfTheAltCommandLettersAreAlt) {
  expectCases({
      {"Alt+H as U+00E8", {read("\xC3\xA8")}, {alt('H')}},
      {"Alt+X as U+00F8", {read("\xC3\xB8")}, {alt('X')}},
      {"Alt+K as U+00EB", {read("\xC3\xAB")}, {alt('K')}},
      {"Alt+M as U+00ED", {read("\xC3\xAD")}, {alt('M')}},
      {"Alt+N as U+00EE", {read("\xC3\xAE")}, {alt('N')}},
      {"Alt+S as U+00F3", {read("\xC3\xB3")}, {alt('S')}},
      {"a letter with no Alt command stays a letter", {read("\xC3\xA4")}, {character(132)}},
      {"the upper-case forms stay letters", {read("\xC3\x85")}, {character(143)}},
  });
  expectCases(
      {
          {"Alt+H as the byte E8", {read("\xE8")}, {alt('H')}},
          {"Alt+X as the byte F8", {read("\xF8")}, {alt('X')}},
          {"a letter byte with no Alt command", {read("\xE4")}, {character(132)}},
          {"C1 bytes are dropped", {read("\x85x")}, {character('x')}},
      },
      Codeset::kSingleByte);
}

// A byte that is not valid UTF-8 is dropped alone; the keys around it stay.
TEST(KeyDecoder, InvalidBytesAreDroppedAlone) {
  auto chars = [](std::string text) {
    std::vector<Key> keys;
    for (char c : text) keys.push_back(character(static_cast<unsigned char>(c)));
    return keys;
  };
  expectCases({
      {"a stray continuation byte in a burst",
       {read("DL\x8F"
             "1 5\r")},
       chars("DL1 5\r")},
      {"a lead byte without its continuation", {read("\xC3(")}, chars("(")},
      {"a three-byte character cut short",
       {read("\xE2\x82"
             "A")},
       chars("A")},
      {"an overlong form", {read("\xC0\xAFx")}, chars("x")},
      {"an overlong three-byte form", {read("\xE0\x80\xAFx")}, chars("x")},
      {"a surrogate", {read("\xED\xA0\x80x")}, chars("x")},
      {"past U+10FFFF", {read("\xF4\x90\x80\x80x")}, chars("x")},
      {"bytes never in UTF-8", {read("\xFE\xFFx")}, chars("x")},
      {"a character split between reads", {read("\xC3"), read("\xA4")}, {character(132)}},
      {"a split character never finished", {read("\xC3"), read("a")}, chars("a")},
      {"an invalid byte before Esc and a letter",
       {read("\x8F\033"), read("k")},
       {kEsc, character('k')}},
      {"a lone CR between letters", {read("a\rb")}, chars("a\rb")},
  });
}

TEST(TerminalKeys, EveryPcKeyTheProgramUsesHasASequence) {
  std::set<int> scanCodes;
  bool backspace = false, enter = false;
  auto note = [&](Key key) {
    if (key.extended) scanCodes.insert(key.code);
    backspace |= !key.extended && key.code == 8;
    enter |= !key.extended && key.code == 13;
  };
  for (const KeyCapability& capability : keyCapabilities()) note(capability.key);
  std::set<int> fromCapabilities = scanCodes;
  for (const FallbackSequence& fallback : fallbackSequences()) note(fallback.key);
  std::set<int> wanted = {15, 71, 72, 73,  75,  76,  77,  79,  80,
                          81, 82, 83, 133, 134, 117, 118, 119, 132};
  for (int f = 59; f <= 68; ++f) wanted.insert(f);
  EXPECT_EQ(fromCapabilities, wanted);
  wanted.erase(76);  // the keypad centre has no xterm-style sequence of its own
  scanCodes.clear();
  for (const FallbackSequence& fallback : fallbackSequences()) note(fallback.key);
  EXPECT_EQ(scanCodes, wanted);
  EXPECT_TRUE(backspace);
  EXPECT_TRUE(enter);
}

TEST(TerminalKeys, TheEntrysStringsComeFirstAndFallbacksFillTheGaps) {
  KeySequences table = keySequences([](const char* name) -> const char* {
    std::string capability = name;
    if (capability == "kf1") return "\033[222z";  // a key string no fallback has
    if (capability == "kdch1") return "\033[1~";  // a fallback's sequence, taken by Del
    if (capability == "kbs") return "\177";       // one byte: decoded as a character
    return nullptr;
  });
  EXPECT_EQ(show({table.at("\033[222z")}), show({scan(59)}));
  EXPECT_EQ(show({table.at("\033[1~")}), show({scan(83)}));
  EXPECT_EQ(show({table.at("\033OP")}), show({scan(59)}));
  EXPECT_EQ(table.count("\177"), 0u);
}

}  // namespace
}  // namespace kori::platform
