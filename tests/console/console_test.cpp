// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/console.h"

#include <cerrno>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "platform/keys.h"
#include "support/program_fixture.h"

namespace kori::console {

namespace keys = platform::keys;
namespace {

class ConsoleTest : public testing::ProgramTest {
 protected:
  // A black window with light grey text, cleared.
  void openWindow(int x1, int y1, int x2, int y2) { openPanel(x1, y1, x2, y2, 0, 7); }
};

TEST_F(ConsoleTest, WritingIntoTheBottomRightCellScrollsTheWindow) {
  setWindow(1, 1, 3, 2);
  setBackground(0);
  setTextColor(7);
  clearWindow();
  writeText("abcdef");
  EXPECT_EQ(rowText(1, 1, 3), "def");
  EXPECT_EQ(rowText(2, 1, 3), "   ");
  EXPECT_EQ(whereX(), 1);
  EXPECT_EQ(whereY(), 2);
}

TEST_F(ConsoleTest, TextWrapsAtTheWindowEdgeAndLeavesTheRestOfTheScreenAlone) {
  openPanel(1, 1, 80, 25, 1, 15);  // the whole screen white on blue
  openWindow(11, 3, 14, 5);
  writeText("abcdefghij");
  EXPECT_EQ(rowText(3, 10, 15), " abcd ");
  EXPECT_EQ(rowText(4, 10, 15), " efgh ");
  EXPECT_EQ(rowText(5, 10, 15), " ij   ");
  EXPECT_EQ(whereX(), 3);
  EXPECT_EQ(whereY(), 3);
  EXPECT_EQ(attributeAt(11, 3), 0x07);
  EXPECT_EQ(attributeAt(10, 3), 0x1F);
  EXPECT_EQ(attributeAt(15, 5), 0x1F);
}

TEST_F(ConsoleTest, ScrollingMovesOnlyTheWindowAndFillsTheNewLineInTheCurrentColours) {
  openPanel(1, 1, 80, 25, 1, 15);
  openWindow(5, 5, 7, 6);
  writeText("abc");
  EXPECT_EQ(whereY(), 2);
  writeText("def");  // the last cell: the window scrolls at once
  EXPECT_EQ(rowText(5, 4, 8), " def ");
  EXPECT_EQ(rowText(6, 4, 8), "     ");
  EXPECT_EQ(rowText(4, 4, 8), "     ");
  EXPECT_EQ(attributeAt(5, 6), 0x07);
  EXPECT_EQ(attributeAt(4, 6), 0x1F);
}

TEST_F(ConsoleTest, WriteLineScrollsOnlyBelowTheLastRow) {
  openWindow(1, 1, 10, 2);
  writeText("one");
  writeLine();
  writeText("two");
  EXPECT_EQ(rowText(1, 1, 3), "one");
  writeLine();
  writeText("three");
  EXPECT_EQ(rowText(1, 1, 5), "two  ");
  EXPECT_EQ(rowText(2, 1, 5), "three");
}

TEST_F(ConsoleTest, RejectedRectanglesLeaveThePreviousWindowActive) {
  struct Case {
    int x1, y1, x2, y2;
  };
  const Case rejected[] = {
      {5, 1, 4, 1},    // x1 > x2
      {1, 5, 1, 4},    // y1 > y2
      {0, 1, 10, 1},   // zero corner
      {1, 0, 10, 1},   //
      {1, 1, 81, 1},   // beyond column 80
      {1, 1, 10, 26},  // beyond row 25
  };
  for (const Case& c : rejected) {
    SCOPED_TRACE(::testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    setWindow(20, 10, 29, 12);
    gotoXY(3, 2);
    setWindow(c.x1, c.y1, c.x2, c.y2);
    EXPECT_EQ(console.windowLeft, 20);
    EXPECT_EQ(console.windowTop, 10);
    EXPECT_EQ(console.windowRight, 29);
    EXPECT_EQ(console.windowBottom, 12);
    EXPECT_EQ(whereX(), 3);
    EXPECT_EQ(whereY(), 2);
  }
  setWindow(80, 25, 80, 25);  // the smallest window at the far corner is valid
  EXPECT_EQ(console.windowLeft, 80);
}

TEST_F(ConsoleTest, GotoOutsideTheWindowIsIgnored) {
  openWindow(10, 10, 14, 11);
  gotoXY(2, 2);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{0, 1}, {6, 1}, {1, 3}, {1, 0}}) {
    gotoXY(x, y);
    EXPECT_EQ(whereX(), 2);
    EXPECT_EQ(whereY(), 2);
  }
  gotoXY(5, 1);
  writeChar('x');
  EXPECT_EQ(characterAt(14, 10), 'x');
}

TEST_F(ConsoleTest, AWidthRightAlignsAndNeverCuts) {
  struct Case {
    std::string text;
    int width;
    std::string shown;
  };
  const Case cases[] = {
      {"42", 5, "   42"},
      {"12345", 5, "12345"},
      {"1234567", 5, "1234567"},
      {"ab", 0, "ab"},
  };
  for (const Case& c : cases) {
    openWindow(1, 1, 20, 1);
    writeText(c.text, c.width);
    EXPECT_EQ(rowText(1, 1, static_cast<int>(c.shown.size())), c.shown) << c.text;
    EXPECT_EQ(whereX(), static_cast<int>(c.shown.size()) + 1) << c.text;
  }
  openWindow(1, 1, 20, 1);
  writeNumber(-7, 4);
  writeChar('Z', 3);
  EXPECT_EQ(rowText(1, 1, 7), "  -7  Z");
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursorInsteadOfPrinting) {
  openWindow(1, 1, 10, 3);
  writeText("abc\rX");
  EXPECT_EQ(rowText(1, 1, 3), "Xbc");
  writeText("\nY");  // line feed keeps the column
  EXPECT_EQ(rowText(2, 1, 3), " Y ");
  writeText("\bZ");  // one column left
  EXPECT_EQ(rowText(2, 1, 3), " Z ");
  writeText("\b\b\b\bW");
  EXPECT_EQ(rowText(2, 1, 3), "WZ ");
  writeText("\n\n");  // a line feed on the last row scrolls
  EXPECT_EQ(rowText(1, 1, 3), "WZ ");
  EXPECT_EQ(whereY(), 3);
}

TEST_F(ConsoleTest, BellBeepsWithoutTouchingTheScreen) {
  openWindow(1, 1, 10, 1);
  writeText("a\ab");
  EXPECT_EQ(rowText(1, 1, 3), "ab ");
  ASSERT_EQ(fake.tones().size(), 2u);
  EXPECT_GT(fake.tones()[0].hertz, 0);
  EXPECT_EQ(fake.tones()[1].hertz, 0);
  EXPECT_GT(fake.tones()[1].atMicros, fake.tones()[0].atMicros);
}

TEST_F(ConsoleTest, ExtendedKeysArriveAsZeroThenTheirScanCode) {
  fake.pressExtended(keys::kF1);
  fake.pressKey('a');
  fake.pressKey(0);  // Ctrl+@, a character 0 of its own
  fake.pressKey('b');
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(readKey(), 0);
  EXPECT_TRUE(keyPressed());
  EXPECT_EQ(readKey(), keys::kF1);
  EXPECT_EQ(readKey(), 'a');
  EXPECT_EQ(readKey(), 0);
  EXPECT_EQ(readKey(), 3);
  EXPECT_EQ(readKey(), 'b');
  EXPECT_FALSE(keyPressed());
}

TEST_F(ConsoleTest, TonesBelowNineteenHertzAreIgnored) {
  toneOn(18);
  toneOn(19);
  toneOff();
  ASSERT_EQ(fake.tones().size(), 2u);
  EXPECT_EQ(fake.tones()[0].hertz, 19);
}

TEST_F(ConsoleTest, DelaysAdvanceTheClockAndShowTheScreenFirst) {
  openWindow(1, 1, 10, 1);
  writeText("hi");
  delayMs(30);
  EXPECT_EQ(nowMicros(), 30000);
  EXPECT_EQ(fake.lastPresented().at(1, 1).character, 'h');
  EXPECT_EQ(fake.lastPresented().cursorColumn, 3);
}

// Frames.

struct FrameGlyphCase {
  const char* name;
  void (*draw)(int, int, int, int, int);
  std::uint8_t topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

class FrameTest : public ConsoleTest, public ::testing::WithParamInterface<FrameGlyphCase> {};

TEST_P(FrameTest, DrawsTheCodePageCharactersAndLeavesTheInsideAlone) {
  const FrameGlyphCase& glyphs = GetParam();
  openPanel(1, 1, 80, 25, 1, 14);
  openWindow(11, 6, 20, 10);
  gotoXY(3, 3);
  writeText("in");
  setBackground(4);
  glyphs.draw(2, 2, 6, 5, 12);
  // Window columns 2..6 are screen columns 12..16, rows 2..5 are 7..10.
  EXPECT_EQ(characterAt(12, 7), glyphs.topLeft);
  for (int x = 13; x <= 15; ++x) EXPECT_EQ(characterAt(x, 7), glyphs.horizontal);
  EXPECT_EQ(characterAt(16, 7), glyphs.topRight);
  for (int y = 8; y <= 9; ++y) {
    EXPECT_EQ(characterAt(12, y), glyphs.vertical);
    EXPECT_EQ(characterAt(16, y), glyphs.vertical);
  }
  EXPECT_EQ(characterAt(12, 10), glyphs.bottomLeft);
  for (int x = 13; x <= 15; ++x) EXPECT_EQ(characterAt(x, 10), glyphs.horizontal);
  EXPECT_EQ(characterAt(16, 10), glyphs.bottomRight);
  EXPECT_EQ(rowText(8, 13, 15), "in ");
  EXPECT_EQ(attributeAt(12, 7), 0x4C);  // the given colour on the current background
  EXPECT_EQ(attributeAt(13, 8), 0x07);  // the inside keeps its colours
  EXPECT_EQ(rowText(6, 11, 20), std::string(10, ' '));
}

INSTANTIATE_TEST_SUITE_P(
    SingleAndDouble, FrameTest,
    ::testing::Values(FrameGlyphCase{"single", drawFrame, 218, 196, 191, 179, 192, 217},
                      FrameGlyphCase{"double", drawDoubleFrame, 201, 205, 187, 186, 200, 188}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, AFrameOneColumnNarrowerThanItsWindowDoesNotScroll) {
  openWindow(31, 11, 37, 13);  // 7 x 3
  drawFrame(1, 1, 6, 3, 7);
  EXPECT_EQ(rowText(11, 31, 37), "\xDA\xC4\xC4\xC4\xC4\xBF ");
  EXPECT_EQ(rowText(12, 31, 37), "\xB3    \xB3 ");
  EXPECT_EQ(rowText(13, 31, 37), "\xC0\xC4\xC4\xC4\xC4\xD9 ");
}

// The line editor.

struct EditLineCase {
  const char* name;
  std::string start;
  int maxLen;
  bool lettersAllowed;
  std::vector<platform::Key> keys;  // Enter is appended
  std::string result;
};

platform::Key ch(char c) { return {false, static_cast<std::uint8_t>(c)}; }
platform::Key ext(std::uint8_t scanCode) { return {true, scanCode}; }
std::vector<platform::Key> typed(std::string_view text) {
  std::vector<platform::Key> keys;
  for (char c : text) keys.push_back(ch(c));
  return keys;
}
class EditLineTest : public ConsoleTest, public ::testing::WithParamInterface<EditLineCase> {};

TEST_P(EditLineTest, KeysGiveTheText) {
  const EditLineCase& c = GetParam();
  for (platform::Key key : c.keys) {
    if (key.extended) {
      fake.pressExtended(key.code);
    } else {
      fake.pressKey(key.code);
    }
  }
  fake.pressKey(keys::kEnter);
  openPanel(10, 20, 30, 20, 7, 0);
  ShortString<12> text(c.start);
  editLine(text, c.maxLen, c.lettersAllowed);
  EXPECT_EQ(text.str(), c.result);
  EXPECT_EQ(fake.keysLeft(), 0u);
  // Shown after a blank, with the cursor behind the text.
  EXPECT_EQ(rowText(20, 10, 11 + static_cast<int>(c.result.size())), " " + c.result + " ");
}

INSTANTIATE_TEST_SUITE_P(
    Keys, EditLineTest,
    ::testing::Values(
        EditLineCase{"FifthDigitIgnored", "", 4, false, typed("12345"), "1234"},
        EditLineCase{"LettersRefusedForNumbers", "", 4, false, typed("1a /B2"), "12"},
        EditLineCase{"LowerCaseStoredUpper", "", 12, true, typed("qq3abc/p"), "QQ3ABC/P"},
        EditLineCase{"SpaceAccepted", "", 12, true, typed("a b"), "A B"},
        EditLineCase{"TwelveAtMost", "", 12, true, typed("abcdefghijklmn"), "ABCDEFGHIJKL"},
        EditLineCase{"StartsBehindTheText", "QQ3", 12, true, typed("x"), "QQ3X"},
        EditLineCase{"EscEmptiesAndGoesOn", "QQ3ABC", 12, true,
                     typed("\x1b"
                           "k1"),
                     "K1"},
        EditLineCase{"BackspaceDeletesLeft", "123", 4, false, typed("\b"), "12"},
        EditLineCase{"BackspaceAtStartDoesNothing", "123", 4, false,
                     std::vector{ext(keys::kHome), ch('\b')}, "123"},
        EditLineCase{"DelAtEndDoesNothing", "123", 4, false, std::vector{ext(keys::kDel)}, "123"},
        EditLineCase{"DelDeletesUnderTheCursor", "123", 4, false,
                     std::vector{ext(keys::kHome), ext(keys::kDel)}, "23"},
        EditLineCase{"HomeInsertsAtTheFront", "23", 4, false,
                     std::vector{ext(keys::kHome), ch('1')}, "123"},
        EditLineCase{"LeftStopsAtTheFront", "23", 4, false,
                     std::vector{ext(keys::kLeft), ext(keys::kLeft), ext(keys::kLeft), ch('1')},
                     "123"},
        EditLineCase{"RightStopsBehindTheText", "13", 4, false,
                     std::vector{ext(keys::kHome), ext(keys::kRight), ch('2'), ext(keys::kRight),
                                 ext(keys::kRight), ch('4')},
                     "1234"},
        EditLineCase{"EndGoesBehindTheText", "12", 4, false,
                     std::vector{ext(keys::kHome), ext(keys::kEnd), ch('3')}, "123"},
        EditLineCase{"EnterOnEmptyDoesNothing", "", 4, false, typed("\r5"), "5"},
        EditLineCase{"OtherKeysIgnored", "1", 4, false,
                     std::vector{ext(keys::kF1), ext(keys::kUp), ch('\t'), ch('*'), ch('2')}, "12"},
        EditLineCase{"FullTextStillEditable", "1234", 4, false,
                     std::vector{ext(keys::kLeft), ch('\b'), ch('9')}, "1294"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ConsoleTest, AltXInTheLineEditorEndsTheProgramWithCodeZero) {
  fake.typeText("ab");
  fake.pressExtended(keys::kAltX);
  fake.pressKey(keys::kEnter);
  openPanel(10, 20, 30, 20, 7, 0);
  ShortString<12> text;
  try {
    editLine(text, 12, true);
    FAIL() << "editLine returned";
  } catch (const base::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
    EXPECT_TRUE(exit.report.empty());
  }
  EXPECT_TRUE(text.empty());  // nothing was kept
  EXPECT_EQ(rowText(20, 10, 12), "   ");
  EXPECT_EQ(attributeAt(10, 20), 0x07);  // the screen was reset
  EXPECT_EQ(fake.keysLeft(), 1u);
}

// Beeps and ends.

TEST_F(ConsoleTest, DoubleBeepIsTwoBeepsOf600HertzIn600Milliseconds) {
  contest::state.soundOn = false;  // sounds anyway
  doubleBeep();
  const std::vector<std::pair<std::int64_t, int>> expected = {
      {0, 600}, {150000, 0}, {300000, 600}, {450000, 0}};
  std::vector<std::pair<std::int64_t, int>> tones;
  for (const auto& tone : fake.tones()) tones.emplace_back(tone.atMicros, tone.hertz);
  EXPECT_EQ(tones, expected);
  EXPECT_EQ(fake.nowMicros(), 600000);
}

TEST_F(ConsoleTest, EndingTheProgramCarriesItsCode) {
  try {
    base::endProgram(0);
    FAIL();
  } catch (const base::ProgramExit& exit) {
    EXPECT_EQ(exit.code, 0);
    EXPECT_TRUE(exit.report.empty());
  }
  try {
    base::fatalIoError(ENOSPC);
    FAIL();
  } catch (const base::ProgramExit& exit) {
    EXPECT_EQ(exit.code, ENOSPC);
    EXPECT_NE(exit.report.find(std::to_string(ENOSPC)), std::string::npos) << exit.report;
  }
}

}  // namespace
}  // namespace kori::console
