// SPDX-License-Identifier: GPL-3.0-or-later
// The message editor: its panel, the keys of a line, the moves between lines
// and the Texts.lst it writes.
#include "ui/message_editor.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "console/console.h"
#include "cw/messages.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "support/program_fixture.h"
#include "ui/startup_dialogs.h"

namespace kori::ui {
using namespace cw;

namespace {

namespace keys = platform::keys;

constexpr std::uint8_t kBlackOnLightGrey = 0x70;

const std::vector<std::string> kLabels = {
    "F1:  ", "F2:  ", "F3:  ", "F4:  ", "F5:  ", "F6:  ", "F7:  ",
    "F8:  ", "F9:  ", "F10: ", "Ins: ", " + : ", " - : ", " \\ : "};

class MessageEditorTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    numberTexts();
  }

  // Message n reads "Tn".
  static void numberTexts() {
    for (int number = 1; number <= kMessageCount; ++number)
      messageTexts.texts[number - 1] = std::string("T") + std::to_string(number);
  }

  void pressExtended(std::initializer_list<std::uint8_t> scanCodes) {
    for (std::uint8_t scanCode : scanCodes) fake.pressExtended(scanCode);
  }

  // Runs the editor on the scripted keys followed by Enter.
  void editAndFinish() {
    fake.pressKey(keys::kEnter);
    editMessages();
  }

  // The file's lines, each of which must end in CR LF.
  std::vector<std::string> fileLines() const {
    std::string content = readFile("Texts.lst");
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < content.size();) {
      std::size_t end = content.find("\r\n", start);
      if (end == std::string::npos) {
        ADD_FAILURE() << "a line without CR LF: " << content.substr(start);
        break;
      }
      lines.push_back(content.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  // Message text shown on the screen for line L, columns 58..77.
  static std::string shownText(int line) { return console::rowText(8 + line, 58, 77); }
};

TEST_F(MessageEditorTest, ThePanelShowsTitleFrameLabelsTextsAndLegend) {
  fake.pressKey(keys::kEnter);
  editMessages();

  EXPECT_EQ(console::rowText(7, 52, 78), "      SENDING TEXTs:       ");
  EXPECT_EQ(console::characterAt(52, 8), 0xDA);
  EXPECT_EQ(console::characterAt(78, 8), 0xBF);
  EXPECT_EQ(console::characterAt(52, 23), 0xC0);
  EXPECT_EQ(console::characterAt(78, 23), 0xD9);
  EXPECT_EQ(console::characterAt(52, 15), 0xB3);
  EXPECT_EQ(console::rowText(24, 52, 78), "      $ = Own Call,        ");
  EXPECT_EQ(console::rowText(25, 52, 78), "  @ = Stn    # = Sent Nr   ");

  const std::vector<std::string> labels = {"F1  ", "F2  ", "F3  ", "F4  ", "F5  ", "F6  ", "F7  ",
                                           "F8  ", "F9  ", "F10 ", "Ins ", " +  ", " -  ", " \\  "};
  for (int line = 1; line <= kMessageCount; ++line) {
    EXPECT_EQ(console::rowText(8 + line, 54, 57), labels[line - 1]) << line;
    std::string text = std::string("T") + std::to_string(line);
    EXPECT_EQ(shownText(line), text + std::string(20 - text.size(), ' ')) << line;
  }
  for (int row = 7; row <= 25; ++row)
    for (int column = 52; column <= 78; ++column)
      ASSERT_EQ(console::attributeAt(column, row), kBlackOnLightGrey) << column << "," << row;
}

TEST_F(MessageEditorTest, TheEditorOpensOnLineOneWithTheCursorBehindItsText) {
  fake.pressKey(keys::kEnter);
  editMessages();
  EXPECT_EQ(fake.lastPresented().cursorRow, 9);
  EXPECT_EQ(fake.lastPresented().cursorColumn, 58 + 2);
}

TEST_F(MessageEditorTest, KeysOfALine) {
  struct Case {
    const char* name;
    const char* text;  // of line 1 before
    std::vector<platform::Key> keys;
    const char* after;
  };
  auto c = [](std::uint8_t code) { return platform::Key{false, code}; };
  auto x = [](std::uint8_t code) { return platform::Key{true, code}; };
  const Case cases[] = {
      {"typing appends", "CQ", {c(' '), c('d'), c('e'), c(' '), c('$')}, "CQ DE $"},
      {"every accepted character",
       "",
       {c('#'), c('$'), c('@'), c('/'), c('9'), c('?'), c('Z'), c('0')},
       "#$@/9?Z0"},
      {"others are ignored", "A", {c('+'), c('.'), c(':'), c(','), c('-'), c('\t'), c(19)}, "A"},
      {"Home inserts in front", "BC", {x(keys::kHome), c('A')}, "ABC"},
      {"Left and Right",
       "AC",
       {x(keys::kLeft), x(keys::kLeft), x(keys::kLeft), x(keys::kRight), c('B')},
       "ABC"},
      {"Right stops behind the text", "AB", {x(keys::kRight), c('C')}, "ABC"},
      {"End after Home", "AB", {x(keys::kHome), x(keys::kEnd), c('C')}, "ABC"},
      {"Backspace deletes before the cursor", "ABXC", {x(keys::kLeft), c(keys::kBackspace)}, "ABC"},
      {"Backspace at the start does nothing",
       "AB",
       {x(keys::kHome), c(keys::kBackspace), c('X')},
       "XAB"},
      {"Del deletes under the cursor",
       "AXBC",
       {x(keys::kHome), x(keys::kRight), x(keys::kDel)},
       "ABC"},
      {"Del behind the text does nothing", "ABC", {x(keys::kDel)}, "ABC"},
      {"other extended keys do nothing", "AB", {x(keys::kF1), x(keys::kIns), x(keys::kPgUp)}, "AB"},
  };
  for (const Case& test : cases) {
    messageTexts.texts[0] = test.text;
    for (const platform::Key& key : test.keys) {
      if (key.extended) {
        fake.pressExtended(key.code);
      } else {
        fake.pressKey(key.code);
      }
    }
    editAndFinish();
    EXPECT_EQ(messageText(1), test.after) << test.name;
    EXPECT_EQ(fileLines().at(0), "F1:  " + std::string(test.after)) << test.name;
  }
}

TEST_F(MessageEditorTest, ANineteenthCharacterIsRefusedAndTheCursorStays) {
  messageTexts.texts[0] = "12345678901234567";
  fake.typeText("89");  // the 18th is taken, the 19th not
  editAndFinish();
  EXPECT_EQ(messageText(1), "123456789012345678");
  EXPECT_EQ(fake.lastPresented().cursorColumn, 58 + 18);
  EXPECT_EQ(shownText(1), "123456789012345678  ");

  // Inserting in the middle of a full line is refused as well.
  pressExtended({keys::kHome});
  fake.typeText("X");
  editAndFinish();
  EXPECT_EQ(messageText(1), "123456789012345678");
  EXPECT_EQ(fake.lastPresented().cursorColumn, 58);
}

TEST_F(MessageEditorTest, LineMovesStopAtTheFirstAndTheLastLine) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> scanCodes;
    int line;  // where the typed X lands
  };
  const Case cases[] = {
      {"Up on line 1", {keys::kUp}, 1},
      {"Down twice", {keys::kDown, keys::kDown}, 3},
      {"Down on line 14", std::vector<std::uint8_t>(15, keys::kDown), 14},
      {"Down then Up", {keys::kDown, keys::kDown, keys::kUp}, 2},
      {"Ctrl+End", {keys::kCtrlEnd}, 14},
      {"Ctrl+PgDn", {keys::kCtrlPgDn}, 14},
      {"Ctrl+Home", {keys::kDown, keys::kDown, keys::kCtrlHome}, 1},
      {"Ctrl+PgUp", {keys::kCtrlEnd, keys::kCtrlPgUp}, 1},
  };
  for (const Case& test : cases) {
    numberTexts();
    for (std::uint8_t scanCode : test.scanCodes) fake.pressExtended(scanCode);
    fake.typeText("X");
    editAndFinish();
    for (int line = 1; line <= kMessageCount; ++line) {
      std::string text = std::string("T") + std::to_string(line) + (line == test.line ? "X" : "");
      EXPECT_EQ(messageText(line), text) << test.name << ", line " << line;
    }
  }
}

TEST_F(MessageEditorTest, UpOnLineOneKeepsTheEditedTextAndTheCursor) {
  fake.typeText("AB");
  pressExtended({keys::kLeft, keys::kUp});
  fake.typeText("C");
  editAndFinish();
  EXPECT_EQ(messageText(1), "T1ACB");
}

TEST_F(MessageEditorTest, DownStoresTheLineAndTheNextOpensBehindItsText) {
  pressExtended({keys::kDown, keys::kDown});
  fake.typeText("A");
  pressExtended({keys::kDown});
  fake.typeText("B");
  pressExtended({keys::kDown});
  fake.pressKey(keys::kBackspace);
  pressExtended({keys::kUp});  // back to line 4: it shows what was stored
  fake.typeText("C");
  editAndFinish();
  EXPECT_EQ(messageText(3), "T3A");
  EXPECT_EQ(messageText(4), "T4BC");
  EXPECT_EQ(messageText(5), "T");
  EXPECT_EQ(shownText(3), "T3A                 ") << "a line left keeps its last content";
  EXPECT_EQ(shownText(5), "T                   ");
  std::vector<std::string> lines = fileLines();
  EXPECT_EQ(lines.at(2), "F3:  T3A");
  EXPECT_EQ(lines.at(3), "F4:  T4BC");
  EXPECT_EQ(lines.at(4), "F5:  T");
}

TEST_F(MessageEditorTest, TheFileHoldsEighteenLinesInTheLoadersLayout) {
  messageTexts.texts[0] = "CQ TEST $ $";
  messageTexts.texts[13] = "AGN ";  // trailing blanks are written
  editAndFinish();
  std::string expected;
  for (int number = 1; number <= kMessageCount; ++number)
    expected += kLabels[number - 1] + messageTexts.texts[number - 1].str() + "\r\n";
  expected += std::string(50, '_') + "\r\n\r\n";
  expected += "$ = Own CallSign,  @ = Station,  # = Sent Exchange\r\n";
  expected += std::string(50, '_') + "\r\n";
  EXPECT_EQ(readFile("Texts.lst"), expected);
  EXPECT_EQ(fileLines().size(), 18u);
  EXPECT_EQ(fileLines().at(0), "F1:  CQ TEST $ $");
  EXPECT_EQ(fileLines().at(13), " \\ : AGN ");
  EXPECT_FALSE(platform::fileExists(platform::temporaryNameFor("Texts.lst")));
}

TEST_F(MessageEditorTest, EnterEscAndAltTEachFinishAndWrite) {
  struct Case {
    const char* name;
    platform::Key key;
  };
  const Case cases[] = {{"Enter", {false, keys::kEnter}},
                        {"Esc", {false, keys::kEsc}},
                        {"Alt+T", {true, keys::kAltT}}};
  for (const Case& test : cases) {
    std::filesystem::remove(workDir + "/Texts.lst");
    fake.typeText("Q");
    if (test.key.extended) {
      fake.pressExtended(test.key.code);
    } else {
      fake.pressKey(test.key.code);
    }
    editMessages();
    EXPECT_EQ(fake.keysLeft(), 0u) << test.name;
    ASSERT_GE(fileLines().size(), 1u) << test.name;
    EXPECT_EQ(fileLines()[0], "F1:  " + messageTexts.texts[0].str()) << test.name;
  }
  EXPECT_EQ(messageText(1), "T1QQQ");
}

TEST_F(MessageEditorTest, WrittenTextsComeBackExceptLeadingSpaces) {
  messageTexts.texts[0] = "";
  messageTexts.texts[1] = "";
  fake.typeText(" de $");
  pressExtended({keys::kDown});
  fake.typeText("  ");
  editAndFinish();
  EXPECT_EQ(fileLines().at(0), "F1:   DE $") << "the leading space is written";

  std::vector<std::string> before;
  for (int number = 1; number <= kMessageCount; ++number) before.emplace_back(messageText(number));
  loadMessageTexts();
  EXPECT_EQ(messageText(1), "DE $");
  EXPECT_EQ(messageText(2), "") << "a text of spaces comes back empty";
  for (int number = 3; number <= kMessageCount; ++number)
    EXPECT_EQ(messageText(number), before[number - 1]) << number;
}

TEST_F(MessageEditorTest, WithoutAFileTheTextsAreSpacesAndASaveGivesFourteenEmptyTexts) {
  fake.pressKey('x');  // goes on past the missing-file notice
  messageTextsDialog();
  for (int number = 1; number <= kMessageCount; ++number) ASSERT_EQ(messageText(number), " ");

  editAndFinish();
  std::vector<std::string> lines = fileLines();
  ASSERT_EQ(lines.size(), 18u);
  for (int line = 0; line < kMessageCount; ++line) EXPECT_EQ(lines[line], kLabels[line] + " ");
  loadMessageTexts();
  for (int number = 1; number <= kMessageCount; ++number) EXPECT_EQ(messageText(number), "");
}

TEST_F(MessageEditorTest, AltXEndsWithCodeZeroWritingNothing) {
  writeFile("Texts.lst", "F1:  OLD\r\n");
  fake.typeText("NEW");
  fake.pressExtended(keys::kAltX);
  int code = -1;
  try {
    editMessages();
  } catch (const base::ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, 0);
  EXPECT_EQ(readFile("Texts.lst"), "F1:  OLD\r\n");
  EXPECT_FALSE(platform::fileExists(platform::temporaryNameFor("Texts.lst")));
  // The whole screen is reset for the end.
  for (int row = 1; row <= 25; ++row) ASSERT_EQ(console::rowText(row), std::string(80, ' '));
  EXPECT_EQ(console::attributeAt(60, 10), 0x07);
}

TEST_F(MessageEditorTest, AFailedWriteIsFatalAndKeepsTheOldFile) {
  writeFile("Texts.lst", "F1:  OLD\r\n");
  std::filesystem::create_directory(workDir + "/" + platform::temporaryNameFor("Texts.lst"));
  fake.typeText("NEW");
  fake.pressKey(keys::kEnter);
  int code = 0;
  try {
    editMessages();
  } catch (const base::ProgramExit& exit) {
    code = exit.code;
  }
  EXPECT_EQ(code, EISDIR);
  EXPECT_EQ(readFile("Texts.lst"), "F1:  OLD\r\n");
}

}  // namespace
}  // namespace kori::ui
