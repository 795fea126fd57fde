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
      {"LF is Enter, as some terminals send the keypad's", {read("\n")}, {character(13)}},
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

// The keypad in application mode (Num Lock off in xterm, urxvt, VTE, tmux,
// screen), kitty's keypad and F1..F4 with the enhancement pushed, and
// alacritty's keypad Enter: each the same key as the main keyboard's.
TEST(KeyDecoder, EveryKeypadGivesTheMainKeyboardsKeys) {
  expectCases({
      {"keypad +", {read("\033Ok")}, {character('+')}},
      {"keypad -", {read("\033Om")}, {character('-')}},
      {"keypad *", {read("\033Oj")}, {character('*')}},
      {"keypad /", {read("\033Oo")}, {character('/')}},
      {"keypad Enter", {read("\033OM")}, {character(13)}},
      {"keypad =", {read("\033OX")}, {character('=')}},
      {"keypad .", {read("\033On")}, {character('.')}},
      {"keypad digits",
       {read("\033Op\033Oq\033Ow\033Oy")},
       {character('0'), character('1'), character('7'), character('9')}},
      {"keypad + twice in one read, then a letter",
       {read("\033Ok\033Okq")},
       {character('+'), character('+'), character('q')}},
      {"kitty's F1..F4",
       {read("\033[P\033[Q\033[R\033[S")},
       {scan(59), scan(60), scan(61), scan(62)}},
      {"kitty's F3 with a modifier of no use", {read("\033[1;2Rq")}, {character('q')}},
      {"kitty's keypad +", {read("\033[57413u")}, {character('+')}},
      {"kitty's keypad -, * and /",
       {read("\033[57412u\033[57411u\033[57410u")},
       {character('-'), character('*'), character('/')}},
      {"kitty's keypad Enter", {read("\033[57414u")}, {character(13)}},
      {"kitty's keypad 0 and .",
       {read("\033[57399u\033[57409u")},
       {character('0'), character('.')}},
      {"kitty's keypad arrows and Ins",
       {read("\033[57419u\033[57420u\033[57425u")},
       {scan(72), scan(80), scan(82)}},
      {"kitty's keypad Del and PgUp", {read("\033[57426u\033[57421u")}, {scan(83), scan(73)}},
      {"Alt with a keypad key is of no use", {read("\033[57413;3uq")}, {character('q')}},
      {"LF, alacritty's keypad Enter", {read("\n")}, {character(13)}},
  });
}

// The other keys of the key tables as kitty sends them with the enhancement
// pushed: legacy forms for the cursor block and F5..F12, reports of its own
// for Ctrl and Alt.
TEST(KeyDecoder, KittysFormsOfTheTablesKeys) {
  expectCases({
      {"Ins and Del", {read("\033[2~\033[3~")}, {scan(82), scan(83)}},
      {"Home and End", {read("\033[H\033[F")}, {scan(71), scan(79)}},
      {"PgUp and PgDn", {read("\033[5~\033[6~")}, {scan(73), scan(81)}},
      {"F5 and F12", {read("\033[15~\033[24~")}, {scan(63), scan(134)}},
      {"Ctrl+S", {read("\033[115;5u")}, {character(19)}},
      {"Ctrl+PgUp and Ctrl+Home", {read("\033[5;5~\033[1;5H")}, {scan(132), scan(119)}},
      {"Alt+W and Alt+M", {read("\033[119;3u\033[109;3u")}, {alt('W'), alt('M')}},
      {"Ctrl+Enter is Enter", {read("\033[13;5u")}, {character(13)}},
  });
}

// The entry's own strings for the keypad win over the DEC forms: the Linux
// console's keypad + is ESC O l, which DEC keypads send for the comma. And an
// entry's positional name for a DEC digit form does not take the digit.
TEST(TerminalKeys, TheEntrysKeypadStringsComeBeforeTheDecForms) {
  KeySequences table = keySequences([](const char* name) -> const char* {
    std::string capability = name;
    if (capability == "kpADD") return "\033Ol";
    if (capability == "ka1") return "\033Ow";  // xterm's "upper left"
    if (capability == "kb2") return "\033[G";  // the Linux console's keypad 5
    return nullptr;
  });
  EXPECT_EQ(show({table.at("\033Ol")}), show({character('+')}));
  EXPECT_EQ(show({table.at("\033Ow")}), show({character('7')}));
  EXPECT_EQ(show({table.at("\033[G")}), show({scan(76)}));
  EXPECT_EQ(show({table.at("\033Ok")}), show({character('+')}));
}

// Caps Lock (64) and Num Lock (128) travel in the modifier field of the
// enhancement's reports, of modifyOtherKeys and of the legacy forms kitty
// sends with the enhancement on: no modifiers, so every key stays.
TEST(KeyDecoder, LockBitsAreNoModifiers) {
  expectCases({
      {"a letter with Caps Lock is a capital", {read("\033[97;65u")}, {character('A')}},
      {"a letter with Num Lock", {read("\033[97;129u")}, {character('a')}},
      {"Enter with both locks", {read("\033[13;193u")}, {character(13)}},
      {"Alt+X with Caps Lock", {read("\033[120;67u")}, {alt('X')}},
      {"Alt+X with Num Lock", {read("\033[120;131u")}, {alt('X')}},
      {"Up with Caps Lock", {read("\033[1;65A")}, {scan(72)}},
      {"Left with Num Lock", {read("\033[1;129D")}, {scan(75)}},
      {"F5 with Num Lock", {read("\033[15;129~")}, {scan(63)}},
      {"F1 with Caps Lock", {read("\033[1;65P")}, {scan(59)}},
      {"F3 with Caps Lock", {read("\033[1;65R")}, {scan(61)}},
      {"Ctrl+Home with Caps Lock", {read("\033[1;69H")}, {scan(119)}},
      {"kitty's keypad + with Num Lock", {read("\033[57413;129u")}, {character('+')}},
      {"modifyOtherKeys Alt+K with Caps Lock", {read("\033[27;67;107~")}, {alt('K')}},
      {"modifyOtherKeys Ctrl+C with Num Lock", {read("\033[27;133;99~")}, {character(3)}},
      // The locks never hide a real modifier.
      {"Shift+F5 with Caps Lock is of no use", {read("\033[15;66~q")}, {character('q')}},
  });
}

// A cursor position report ends in R as kitty's F3 does: with parameters it
// is taken as the report only when one was asked for.
TEST(KeyDecoder, ACursorReportIsTakenOnlyWhenAskedFor) {
  KeyDecoder decoder(fallbacksOnly());
  std::deque<Key> keys;
  decoder.expectCursorReport();
  decoder.feedRead("\033[12;40R", 0, keys);
  EXPECT_TRUE(keys.empty());
  decoder.feedRead("\033[R", 1, keys);      // bare: F3 even then
  decoder.feedRead("\033[1;65R", 2, keys);  // the report came: a key again
  EXPECT_EQ(show({keys.begin(), keys.end()}), show({scan(61), scan(61)}));
}

// The enhancement's answer is taken only while the start-up query is open;
// it is on once a key has come in its form. ESC and a letter in one read are
// Alt whatever the terminal said.
TEST(KeyDecoder, OnlyTheAnswerToTheStartUpQueryCountsAndAltStaysAlt) {
  constexpr std::int64_t kOpenUntil = 500000;
  struct Read {
    std::int64_t at;
    std::string bytes;
  };
  struct Case {
    std::string name;
    std::vector<Read> reads;
    bool pushed;    // the answer was taken: time to push the mode
    bool enhanced;  // a key came in the enhancement's form after it
    std::vector<Key> expected;
  };
  const Case cases[] = {
      {"the answer while the query is open", {{1000, "\033[?1u"}}, true, false, {}},
      {"and a key in its form",
       {{1000, "\033[?1u"}, {2000, "\033[97u"}},
       true,
       true,
       {character('a')}},
      {"a stray answer later", {{kOpenUntil, "\033[?0u"}}, false, false, {}},
      {"a stray answer after the device attributes",
       {{1000, "\033[?62;c"}, {2000, "\033[?0u"}},
       false,
       false,
       {}},
      {"the answer and the device attributes in one read",
       {{1000, "\033[?1u\033[?62;c"}},
       true,
       false,
       {}},
      {"a key in the form without the answer",
       {{1000, "\033[?62;c"}, {2000, "\033[97u"}},
       false,
       false,
       {character('a')}},
      {"a stray answer, then Alt+X",
       {{kOpenUntil + 1, "\033[?0u"}, {kOpenUntil + 2, "\033x"}},
       false,
       false,
       {alt('X')}},
      {"Alt+X after the answer", {{1000, "\033[?1u"}, {2000, "\033x"}}, true, false, {alt('X')}},
      {"Alt+X with the enhancement on",
       {{1000, "\033[?1u"}, {2000, "\033[27u"}, {3000, "\033x"}},
       true,
       true,
       {kEsc, alt('X')}},
  };
  for (const Case& c : cases) {
    KeyDecoder decoder(fallbacksOnly());
    decoder.openEnhancementQuery(kOpenUntil);
    std::deque<Key> keys;
    for (const Read& r : c.reads) decoder.feedRead(r.bytes, r.at, keys);
    EXPECT_EQ(decoder.takeEnhancementAnswer(), c.pushed) << c.name;
    EXPECT_FALSE(decoder.takeEnhancementAnswer()) << c.name;
    EXPECT_EQ(decoder.enhanced(), c.enhanced) << c.name;
    EXPECT_EQ(show({keys.begin(), keys.end()}), show(c.expected)) << c.name;
  }
}

// With the enhancement on, Esc comes as CSI 27 u, so a lone ESC byte need not
// wait for the rest of a sequence; before that it waits the escape delay.
TEST(KeyDecoder, OnceTheEnhancementIsOnALoneEscIsEscAtOnce) {
  KeyDecoder decoder(fallbacksOnly());
  decoder.openEnhancementQuery(1000000);
  std::deque<Key> keys;
  decoder.feedRead("\033[?1u", 0, keys);
  decoder.feedRead("\033", 1, keys);
  EXPECT_NE(decoder.deadline(), -1);  // not on yet: the ESC waits
  decoder.expire(1000000, keys);
  decoder.feedRead("\033[27u", 1000001, keys);
  decoder.feedRead("\033", 1000002, keys);
  EXPECT_EQ(decoder.deadline(), -1);
  EXPECT_EQ(show({keys.begin(), keys.end()}), show({kEsc, kEsc, kEsc}));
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
  for (const KeyCapability& capability : keypadCapabilities()) note(capability.key);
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
