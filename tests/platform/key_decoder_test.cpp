#include "platform/linux/key_decoder.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/linux/terminal_keys.h"

namespace kori::platform {
namespace {

// Input as the terminal library hands it over: characters, key codes, and the
// moments when nothing more can be read without waiting.
struct Step {
  enum Kind { kText, kCode, kPause } kind;
  std::u32string text;
  int code = 0;
};
Step text(std::u32string t) { return {Step::kText, std::move(t)}; }
Step code(int c) { return {Step::kCode, {}, c}; }
Step pause() { return {Step::kPause, {}}; }

constexpr int kCodeF1 = 1001, kCodeUp = 1002, kCodeCtrlHome = 1003;

Key character(int c) { return {false, static_cast<std::uint8_t>(c)}; }
Key scan(int c) { return {true, static_cast<std::uint8_t>(c)}; }

std::string show(const std::vector<Key>& keys) {
  std::string out;
  for (Key key : keys)
    out.append(key.extended ? "E" : "C").append(std::to_string(key.code)).append(" ");
  return out;
}

// Decodes the steps; the input pauses at the end, as it does once drained.
std::vector<Key> decode(const std::vector<Step>& steps) {
  KeyDecoder decoder({{kCodeF1, scan(59)}, {kCodeUp, scan(72)}, {kCodeCtrlHome, scan(119)}});
  std::deque<Key> keys;
  for (const Step& step : steps) {
    if (step.kind == Step::kText)
      for (char32_t c : step.text) decoder.feed({false, static_cast<int>(c)}, keys);
    if (step.kind == Step::kCode) decoder.feed({true, step.code}, keys);
    if (step.kind == Step::kPause) decoder.inputPaused(keys);
  }
  decoder.inputPaused(keys);
  return {keys.begin(), keys.end()};
}

struct Case {
  std::string name;
  std::vector<Step> steps;
  std::vector<Key> expected;
};

TEST(KeyDecoder, DecodesTheDosWay) {
  const Case cases[] = {
      {"a letter", {text(U"a")}, {character('a')}},
      {"Enter", {text(U"\r")}, {character(13)}},
      {"Ctrl+J stays 10", {text(U"\n")}, {character(10)}},
      {"Tab", {text(U"\t")}, {character(9)}},
      {"Ctrl+A and Ctrl+Z", {text(U"\x01\x1a")}, {character(1), character(26)}},
      {"Ctrl+C, Ctrl+S, Ctrl+Q, Ctrl+\\",
       {text(U"\x03\x13\x11\x1c")},
       {character(3), character(19), character(17), character(28)}},
      {"Backspace as 127", {text(U"\x7f")}, {character(8)}},
      {"Backspace as 8", {text(U"\b")}, {character(8)}},
      {"Ctrl+@ is 0 then 3, never a lone 0", {text(std::u32string(1, U'\0'))}, {scan(3)}},
      {"a known key code", {code(kCodeF1)}, {scan(59)}},
      {"a run-time key code", {code(kCodeCtrlHome)}, {scan(119)}},
      {"an unknown key code is dropped", {code(4242), text(U"b")}, {character('b')}},
      {"Esc alone", {text(U"\x1b")}, {character(27)}},
      {"Esc, a pause, then a letter: two keys",
       {text(U"\x1b"), pause(), text(U"x")},
       {character(27), character('x')}},
      {"Alt+x", {text(U"\x1bx")}, {scan(45)}},
      {"Alt+Shift+x is Alt+X too", {text(U"\x1bX")}, {scan(45)}},
      {"Alt+q and Alt+m, the ends of the rows", {text(U"\x1bq\x1bm")}, {scan(16), scan(50)}},
      {"two Escs", {text(U"\x1b\x1b")}, {character(27), character(27)}},
      {"Esc then Enter", {text(U"\x1b\r")}, {character(27), character(13)}},
      {"Alt+digit is dropped",
       {text(U"\x1b"
             U"1z")},
       {character('z')}},
      {"Esc before a key code is dropped", {text(U"\x1b"), code(kCodeUp)}, {scan(72)}},
      {"unknown CSI sequence dropped whole", {text(U"\x1b[99~q")}, {character('q')}},
      {"unknown CSI with parameters",
       {text(U"\x1b[1;5P\x1b[200~ok")},
       {character('o'), character('k')}},
      {"CSI cut off by a control character", {text(U"\x1b[12\r")}, {character(13)}},
      {"CSI cut off by a key code", {text(U"\x1b[1"), code(kCodeUp)}, {scan(72)}},
      {"CSI cut off by Alt+x", {text(U"\x1b[\x1bx")}, {scan(45)}},
      {"ESC [ alone is dropped", {text(U"\x1b["), pause(), text(U"a")}, {character('a')}},
      {"unknown SS3 sequence dropped whole", {text(U"\x1bOzs")}, {character('s')}},
      {"SS3 with parameters", {text(U"\x1bO5Pt")}, {character('t')}},
      {"ESC O alone is Alt+O", {text(U"\x1bO")}, {scan(24)}},
      {"a letter of code page 437", {text(U"ä")}, {character(132)}},
      {"a glyph the code page lacks is dropped", {text(U"€x")}, {character('x')}},
      {"a control glyph never makes a control character", {text(U"•")}, {}},
      {"a C1 control is dropped", {text(U"\u0085")}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(show(decode(c.steps)), show(c.expected)) << c.name;
}

TEST(TerminalKeys, FixedCodesGiveThePcScanCodes) {
  KeyCodeTable table = fixedKeyCodes();
  // Every extended key of the PC keyboard that the program uses is reachable,
  // and every code maps to one of them.
  std::set<int> scanCodes;
  bool backspace = false, enter = false;
  for (const auto& [keyCode, key] : table) {
    if (key.extended) scanCodes.insert(key.code);
    backspace |= !key.extended && key.code == 8;
    enter |= !key.extended && key.code == 13;
  }
  std::set<int> wanted = {15, 71, 72, 73, 75, 76, 77, 79, 80, 81, 82, 83, 133, 134};
  for (int f = 59; f <= 68; ++f) wanted.insert(f);
  EXPECT_EQ(scanCodes, wanted);
  EXPECT_TRUE(backspace);
  EXPECT_TRUE(enter);
}

}  // namespace
}  // namespace kori::platform
