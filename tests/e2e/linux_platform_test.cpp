// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux platform in a real pseudo-terminal: keys of every kind arrive the
// PC way under each TERM, waits keep reading keys, and the grid reaches the
// terminal with its glyphs, colours and cursor, sending only what changed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "e2e/terminal_session.h"
#include "platform/linux/linux_platform.h"

namespace kori::testing {
namespace {

using platform::Key;
using platform::LinuxPlatform;
using platform::Screen;
using NamedKey = TerminalSession::NamedKey;

void putText(Screen& screen, int column, int row, const std::string& text,
             std::uint8_t attribute = 0x07) {
  for (char c : text) {
    if (column > platform::kScreenColumns) break;
    screen.at(column++, row) = {static_cast<std::uint8_t>(c), attribute};
  }
}

std::string describe(Key key) { return (key.extended ? "E" : "C") + std::to_string(key.code); }

// The child: shows "n:C65" or "n:E59" for the n-th key read; after Alt+X it
// ends with the next key.
int echoKeys() {
  LinuxPlatform platform;
  if (platform.start() != 0) return 2;
  Screen screen;
  putText(screen, 1, 1, "ready");
  for (int n = 1;; ++n) {
    platform.present(screen);
    Key key = platform.readKey();
    screen = Screen{};
    putText(screen, 1, 1, std::to_string(n) + ":" + describe(key));
    if (key.extended && key.code == 45) break;
  }
  platform.present(screen);
  platform.readKey();
  platform.shutdown();
  return 0;
}

struct KeyCase {
  std::string name;
  std::function<void(TerminalSession&)> press;
  std::string expected;  // as describe() shows it
};

KeyCase named(NamedKey key, std::string name, std::string expected) {
  return {std::move(name), [key](TerminalSession& s) { s.sendKey(key); }, std::move(expected)};
}
KeyCase bytes(std::string sent, std::string name, std::string expected) {
  return {std::move(name), [sent](TerminalSession& s) { s.send(sent); }, std::move(expected)};
}

std::vector<KeyCase> keyCases() {
  return {
      named(NamedKey::kF1, "F1", "E59"),
      named(NamedKey::kF2, "F2", "E60"),
      named(NamedKey::kF3, "F3", "E61"),
      named(NamedKey::kF4, "F4", "E62"),
      named(NamedKey::kF5, "F5", "E63"),
      named(NamedKey::kF6, "F6", "E64"),
      named(NamedKey::kF9, "F9", "E67"),
      named(NamedKey::kF10, "F10", "E68"),
      named(NamedKey::kF11, "F11", "E133"),
      named(NamedKey::kF12, "F12", "E134"),
      named(NamedKey::kHome, "Home", "E71"),
      named(NamedKey::kUp, "Up", "E72"),
      named(NamedKey::kPgUp, "PgUp", "E73"),
      named(NamedKey::kLeft, "Left", "E75"),
      named(NamedKey::kRight, "Right", "E77"),
      named(NamedKey::kEnd, "End", "E79"),
      named(NamedKey::kDown, "Down", "E80"),
      named(NamedKey::kPgDn, "PgDn", "E81"),
      named(NamedKey::kIns, "Ins", "E82"),
      named(NamedKey::kDel, "Del", "E83"),
      named(NamedKey::kCtrlEnd, "Ctrl+End", "E117"),
      named(NamedKey::kCtrlPgDn, "Ctrl+PgDn", "E118"),
      named(NamedKey::kCtrlHome, "Ctrl+Home", "E119"),
      named(NamedKey::kCtrlPgUp, "Ctrl+PgUp", "E132"),
      named(NamedKey::kShiftTab, "Shift+Tab", "E15"),
      named(NamedKey::kEnter, "Enter", "C13"),
      bytes("\033OM", "keypad Enter", "C13"),
      named(NamedKey::kTab, "Tab", "C9"),
      named(NamedKey::kBackspace, "Backspace (127)", "C8"),
      bytes("\b", "Ctrl+H", "C8"),
      bytes("\033w", "Alt+W", "E17"),
      bytes("\033A", "Alt+Shift+A", "E30"),
      bytes("\001", "Ctrl+A", "C1"),
      bytes("\003", "Ctrl+C", "C3"),
      bytes("\021", "Ctrl+Q", "C17"),
      bytes("\023", "Ctrl+S", "C19"),
      bytes("\032", "Ctrl+Z", "C26"),
      bytes("\034", "Ctrl+Backslash", "C28"),
      bytes(std::string(1, '\0'), "Ctrl+@", "E3"),
      bytes("a", "a", "C97"),
      bytes("7", "7", "C55"),
      bytes("\xc3\xa4", "a-umlaut", "C132"),
      bytes("\033[99~q", "unknown CSI sequence then q", "C113"),
      bytes("\033[1;9Zr", "unknown CSI with parameters then r", "C114"),
      bytes("\033Ozs", "unknown SS3 sequence then s", "C115"),
  };
}

class KeysUnderTerm : public ::testing::TestWithParam<std::string> {};

TEST_P(KeysUnderTerm, EveryKeyArrivesOnceTheDosWay) {
  TerminalSession::Options options;
  options.term = GetParam();
  options.childMain = echoKeys;
  TerminalSession session(options);
  session.start();
  ASSERT_TRUE(session.waitForText("ready")) << session.screenText();
  int n = 0;
  for (const KeyCase& key : keyCases()) {
    key.press(session);
    std::string wanted = std::to_string(++n) + ":" + key.expected + " ";
    ASSERT_TRUE(session.waitForTextAt(1, 1, wanted))
        << key.name << " under " << GetParam() << ": " << session.rowText(1);
  }
  // A lone Esc, and a letter that follows it later, stay two keys.
  session.sendKey(NamedKey::kEsc);
  ASSERT_TRUE(session.waitForTextAt(1, 1, std::to_string(++n) + ":C27 ")) << session.rowText(1);
  session.send("x");
  ASSERT_TRUE(session.waitForTextAt(1, 1, std::to_string(++n) + ":C120 ")) << session.rowText(1);
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForTextAt(1, 1, std::to_string(++n) + ":E45 ")) << session.rowText(1);
  session.send("k");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Terms, KeysUnderTerm,
                         ::testing::Values("xterm-256color", "xterm", "screen-256color", "screen",
                                           "tmux-256color", "linux"),
                         [](const auto& info) {
                           std::string name = info.param;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

// The child sleeps without waking on keys, then lists what it read meanwhile;
// then waits to be woken by a key within a minute.
int sleepThenListKeys() {
  LinuxPlatform platform;
  if (platform.start() != 0) return 2;
  Screen screen;
  putText(screen, 1, 1, "sleeping");
  platform.present(screen);
  platform.waitUntil(platform.nowMicros() + 1500 * 1000, false);
  std::string keys;
  while (platform.keyWaiting()) keys += describe(platform.readKey()) + ",";
  putText(screen, 1, 2, "read " + keys);
  platform.present(screen);
  bool woken = platform.waitUntil(platform.nowMicros() + 60 * 1000 * 1000, true);
  putText(screen, 1, 3, woken ? "woken" : "timed out");
  platform.present(screen);
  platform.readKey();  // the key that woke the wait is still there
  platform.readKey();  // the test's go-ahead to end
  platform.shutdown();
  return 0;
}

TEST(LinuxPlatformWaits, KeysArriveDuringASleepAndAKeyEndsAKeyWait) {
  TerminalSession::Options options;
  options.childMain = sleepThenListKeys;
  TerminalSession session(options);
  session.start();
  ASSERT_TRUE(session.waitForText("sleeping"));
  session.send("\033");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well past the escape delay
  session.send("x");
  ASSERT_TRUE(session.waitForText("read ")) << session.screenText();
  EXPECT_EQ(session.textAt(2, 1, 13), "read C27,C120") << "an Esc and a later x are two keys";
  session.send("k");
  EXPECT_TRUE(session.waitForTextAt(3, 1, "woken")) << session.screenText();
  session.send("k");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

// The child shows `first`, then `second` after a key, then `second` again
// after another key, and ends after a third.
struct TwoGrids {
  Screen first;
  Screen second;
  int operator()() const {
    LinuxPlatform platform;
    if (platform.start() != 0) return 2;
    for (const Screen* screen : {&first, &second, &second}) {
      platform.present(*screen);
      platform.readKey();
    }
    platform.shutdown();
    return 0;
  }
};

Screen sampleGrid() {
  Screen screen;
  putText(screen, 1, 1, "yellow on blue", 0x1E);
  putText(screen, 1, 2, "grey on black", 0x07);
  putText(screen, 1, 3, "black on grey", 0x70);
  putText(screen, 1, 4, "white on red", 0x4F);
  putText(screen, 1, 5, "light red on cyan", 0x3C);
  putText(screen, 1, 6, "black on black", 0x00);
  // Glyphs: a double frame corner, lines, arrows 24 and 25, a face (1), the
  // house (127), an accented letter and a shade.
  const std::uint8_t glyphs[] = {201, 205, 196, 179, 24, 25, 1, 127, 130, 176, 219};
  for (int i = 0; i < 11; ++i) screen.at(1 + i, 8) = {glyphs[i], 0x07};
  screen.at(80, 25) = {'Z', 0x07};  // the bottom-right cell is written too
  screen.cursorColumn = 10;
  screen.cursorRow = 5;
  return screen;
}

struct ColourCase {
  std::string term;
  bool bright_by_bold;
};

class GridUnderTerm : public ::testing::TestWithParam<ColourCase> {};

TEST_P(GridUnderTerm, ShowsColoursAndCursorWhereTheGridSays) {
  TerminalSession::Options options;
  options.term = GetParam().term;
  options.childMain = TwoGrids{sampleGrid(), sampleGrid()};
  TerminalSession session(options);
  session.start();
  ASSERT_TRUE(session.waitForText("black on black")) << session.screenText();
  session.settle();
  struct Expected {
    int row;
    int foreground, background;
  };
  for (Expected e : {Expected{1, 14, 1}, Expected{2, 7, 0}, Expected{3, 0, 7}, Expected{4, 15, 4},
                     Expected{5, 12, 3}, Expected{6, 0, 0}}) {
    CellView cell = session.cell(e.row, 1);
    EXPECT_EQ(cell.pcForeground(), e.foreground)
        << "row " << e.row << " " << session.rowText(e.row);
    EXPECT_EQ(cell.pcBackground(), e.background) << "row " << e.row;
    bool brightForeground = e.foreground >= 8;
    EXPECT_EQ(cell.bold, GetParam().bright_by_bold && brightForeground) << "row " << e.row;
  }
  EXPECT_EQ(session.textAt(8, 1, 11), "╔═─│↑↓☺⌂é░█");
  EXPECT_EQ(session.textAt(25, 80, 1), "Z");
  EXPECT_EQ(session.cursorRow(), 5);
  EXPECT_EQ(session.cursorColumn(), 10);
  session.send("k");
  session.send("k");
  session.send("k");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

INSTANTIATE_TEST_SUITE_P(Terms, GridUnderTerm,
                         ::testing::Values(ColourCase{"xterm-256color", false},
                                           ColourCase{"xterm", true}, ColourCase{"screen", true}),
                         [](const auto& info) {
                           std::string name = info.param.term;
                           for (char& c : name)
                             if (c == '-') c = '_';
                           return name;
                         });

TEST(LinuxPlatformGrid, WithoutUtf8LinesAndArrowsUseTheTerminalsLineSetAndOthersAQuestionMark) {
  TerminalSession::Options options;
  options.lang = "C";
  options.childMain = TwoGrids{sampleGrid(), sampleGrid()};
  TerminalSession session(options);
  session.start();
  ASSERT_TRUE(session.waitForText("black on black")) << session.screenText();
  session.settle();
  // Double lines become single ones; the arrows are the terminal's own
  // (xterm's entry has none: the library's ^ and v); the face, house and
  // letter have no ASCII look-alike; the block is the terminal's own too.
  EXPECT_EQ(session.textAt(8, 1, 10), "┌──│^v???▒") << session.rowText(8);
  EXPECT_NE(session.textAt(8, 11, 1), "?");
  session.send("kkk");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

TEST(LinuxPlatformGrid, SendsOnlyWhatChanged) {
  Screen first = sampleGrid();
  for (int row = 10; row <= 24; ++row)
    putText(first, 1, row, std::string(80, static_cast<char>('a' + row)), 0x1F);
  Screen second = first;
  second.at(40, 12) = {'Q', 0x1E};
  TerminalSession::Options options;
  options.childMain = TwoGrids{first, second};
  TerminalSession session(options);
  session.start();
  ASSERT_TRUE(session.waitForText("black on black"));
  session.settle();
  std::size_t firstPaint = session.output().size();

  session.markOutput();
  session.send("k");
  ASSERT_TRUE(session.waitForTextAt(12, 40, "Q"));
  session.settle();
  std::string change = session.outputSinceMark();
  EXPECT_EQ(change.find("yellow"), std::string::npos) << "unchanged text was sent again";
  EXPECT_LT(change.size() * 10, firstPaint) << "a one-cell change costs a tenth of a screen";

  session.markOutput();
  session.send("k");
  session.settle();
  EXPECT_EQ(session.bytesSinceMark(), 0u) << "an unchanged grid sends nothing";
  session.send("k");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

}  // namespace
}  // namespace kori::testing
