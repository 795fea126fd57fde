// SPDX-License-Identifier: GPL-3.0-or-later
// The log editor on the screen grid: its rows, its cursor, moving and paging
// through the records, editing a row into its record, and leaving.
#include "ui/log_editor.h"
#include "support/scripted_key.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include "console/console.h"
#include "contest/contest_state.h"
#include "log/log_file.h"
#include "log/log_fixture.h"
#include "log/qso_store.h"
#include "platform/fake/fake_platform.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "ui/main_screen.h"

namespace kori::ui {

using contest::state;
using namespace log;

namespace {

namespace keys = platform::keys;
using testing::placed;

using testing::K;

constexpr int kFirstRow = 17;               // screen row of editor row 1
constexpr int kFirstColumn = 3;             // screen column of row text column 1
constexpr std::uint8_t kRowColours = 0x70;  // black on light grey

std::string twoDigits(int number) { return (number < 10 ? "0" : "") + std::to_string(number); }
std::string callOf(int number) { return "QQ3A" + twoDigits(number); }

class LogEditorTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    startNewLog();
    ui::drawMainScreen();
  }

  // QSOs 1..count with QQ3A01.., sent 001.., received 101.., at 18:05.
  void logQsos(int count) {
    for (int number = 1; number <= count; ++number)
      commit(callOf(number), std::to_string(100 + number), "18:05",
             std::string("0") + twoDigits(number));
  }

  void press(const std::vector<K>& script) {
    for (const K& k : script) {
      if (k.key.extended) {
        fake.pressExtended(k.key.code);
      } else {
        fake.pressKey(k.key.code);
      }
    }
  }

  // Runs the editor on keys that do not leave it; returns once it waits for more.
  void openWith(const std::vector<K>& script) {
    press(script);
    EXPECT_THROW(editLog(), platform::ScriptExhausted);
  }

  // Runs the editor to its end.
  void run(const std::vector<K>& script) {
    press(script);
    editLog();
    EXPECT_EQ(fake.keysLeft(), 0u);
  }

  // The callsign shown on editor row r (screen row 16 + r), blanks cut off.
  static std::string callOnRow(int row) {
    std::string call = console::rowText(kFirstRow - 1 + row, kFirstColumn + 14, kFirstColumn + 25);
    return call.substr(0, call.find(' '));
  }
  static int cursorRow() { return console::console.screen.cursorRow - (kFirstRow - 1); }
  static int cursorColumn() { return console::console.screen.cursorColumn - (kFirstColumn - 1); }
  static std::string shownRow(int row) {
    return console::rowText(kFirstRow - 1 + row, kFirstColumn, kFirstColumn + 46);
  }
};

TEST_F(LogEditorTest, WithThreeQsosItShowsThreeRowsAndOpensOnTheLast) {
  logQsos(3);
  openWith({});
  EXPECT_EQ(console::rowText(15, 20, 33), " LOG EDITION: ");
  EXPECT_EQ(console::attributeAt(20, 15), 0x1E) << "yellow on blue";
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(callOnRow(row), callOf(row));
  for (int row = 4; row <= 6; ++row) EXPECT_EQ(shownRow(row), std::string(47, ' '));
  for (int row = kFirstRow; row <= kFirstRow + 5; ++row)
    for (int column = 3; column <= 49; ++column)
      ASSERT_EQ(console::attributeAt(column, row), kRowColours) << column << "," << row;
  EXPECT_EQ(cursorRow(), 3);
  EXPECT_EQ(cursorColumn(), 36);
}

TEST_F(LogEditorTest, WithTwentyQsosItShowsTheLastSixAndOpensOnTheLast) {
  logQsos(20);
  openWith({});
  for (int row = 1; row <= 6; ++row) EXPECT_EQ(callOnRow(row), callOf(14 + row));
  EXPECT_EQ(cursorRow(), 6);
  EXPECT_EQ(cursorColumn(), 36);
}

TEST_F(LogEditorTest, ARowHoldsTheRecordsFieldsInItsColumns) {
  commit("QQ3ABC", "23", "18:05", "017");
  const std::string expected = placed(44, {{2, "3.5"},
                                           {6, "CW"},
                                           {9, "18:05"},
                                           {15, "QQ3ABC"},
                                           {28, "017"},
                                           {33, "023"},
                                           {38, "QQ"},
                                           {44, "3"}});
  EXPECT_EQ(editorRowOf(qsoStore.records[0]).str(), expected);
  openWith({});
  EXPECT_EQ(shownRow(1), expected + "   ");
  EXPECT_EQ(cursorColumn(), 36) << "just behind the received number";
  EXPECT_EQ(shownRow(1)[35], ' ');
}

TEST_F(LogEditorTest, TheCursorKeysKeepToTheEditableColumns) {
  struct Case {
    std::vector<K> script;
    int column;
  };
  // The received numbers are 101..103: their text ends in column 35.
  const Case cases[] = {
      {{K::ext(keys::kHome)}, 2},
      {{K::ext(keys::kHome), K::ext(keys::kLeft)}, 2},
      {{K::ext(keys::kHome), K::ext(keys::kRight), K::ext(keys::kRight)}, 4},
      {{K::ext(keys::kRight)}, 36},
      {{K::ext(keys::kLeft), K::ext(keys::kLeft)}, 34},
      {{K::ext(keys::kHome), K::ext(keys::kEnd)}, 36},
      {{K::ext(keys::kUp), K::ext(keys::kDown)}, 36},  // moving rows keeps the column
  };
  logQsos(3);
  for (const Case& test : cases) {
    openWith(test.script);
    EXPECT_EQ(cursorColumn(), test.column);
  }
}

TEST_F(LogEditorTest, MovingAndPagingThroughTwentyQsos) {
  struct Case {
    const char* name;
    std::vector<K> script;
    int firstShown;  // record on row 1
    int row;         // the cursor's row
  };
  const K up = K::ext(keys::kUp), down = K::ext(keys::kDown);
  const K pgUp = K::ext(keys::kPgUp), pgDn = K::ext(keys::kPgDn);
  const K ctrlHome = K::ext(keys::kCtrlHome), ctrlEnd = K::ext(keys::kCtrlEnd);
  const Case cases[] = {
      {"opening", {}, 15, 6},
      {"Up moves the row", {up}, 15, 5},
      {"Up on row 1 scrolls", {up, up, up, up, up, up}, 14, 1},
      {"Down on the last record", {down}, 15, 6},
      {"PgUp keeps the row", {pgUp}, 10, 6},
      {"PgUp twice", {pgUp, pgUp}, 5, 6},
      {"PgUp stops at the start", {pgUp, pgUp, pgUp, pgUp}, 1, 6},
      {"Ctrl+Home", {ctrlHome}, 1, 1},
      {"Ctrl+PgUp", {K::ext(keys::kCtrlPgUp)}, 1, 1},
      {"Up at the start", {ctrlHome, up}, 1, 1},
      {"PgDn from the start", {ctrlHome, pgDn}, 7, 1},
      {"PgDn stops at the end", {ctrlHome, pgDn, pgDn, pgDn}, 15, 1},
      {"Down on row 6 scrolls", {ctrlHome, down, down, down, down, down, down}, 2, 6},
      {"Ctrl+End", {ctrlHome, ctrlEnd}, 15, 6},
      {"Ctrl+PgDn", {ctrlHome, K::ext(keys::kCtrlPgDn)}, 15, 6},
  };
  logQsos(20);
  for (const Case& test : cases) {
    openWith(test.script);
    for (int row = 1; row <= 6; ++row)
      EXPECT_EQ(callOnRow(row), callOf(test.firstShown + row - 1)) << test.name << ", row " << row;
    EXPECT_EQ(cursorRow(), test.row) << test.name;
  }
}

TEST_F(LogEditorTest, AChangedRowIsStoredOnLeavingItAndShownWhenComingBack) {
  logQsos(3);
  const QsoRecord original = qsoStore.records[2];
  // To the callsign's first column and insert an X.
  std::vector<K> script = {K::ext(keys::kHome)};
  for (int i = 0; i < 13; ++i) script.push_back(K::ext(keys::kRight));
  script.push_back('x');
  script.push_back(K::ext(keys::kUp));
  openWith(script);
  EXPECT_EQ(qsoStore.records[2].str(), "JAN.143.5CW18:05XQQ3A03     003 103      3")
      << "stored when the cursor left the row";
  EXPECT_EQ(callOnRow(3), "XQQ3A03") << "the row left shows its last text";

  qsoStore.records[2] = original;
  script.push_back(K::ext(keys::kDown));
  openWith(script);
  EXPECT_EQ(shownRow(3).substr(0, 44), editorRowOf(qsoStore.records[2]).str());
  EXPECT_EQ(callOnRow(3), "XQQ3A03");
  EXPECT_EQ(cursorColumn(), 16) << "the cursor keeps its column";
}

TEST_F(LogEditorTest, EveryLeaveKeyKeepsTheChangeAndRewritesTheLog) {
  const std::vector<K> leaveKeys = {'\r', '\x1b', K::ext(keys::kAltE), K::ext(keys::kAltX)};
  for (const K& leave : leaveKeys) {
    startNewLog();
    scoring::resetScoring();
    logQsos(2);
    // The received number 102 of the last QSO becomes 1029.
    run({'9', leave});
    EXPECT_EQ(qsoStore.records[1].view().substr(32, 4), "1029") << leave.key.code;
    std::vector<std::string> lines = qsoLinesOf("XX1AA.log");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].substr(58, 4), "1029") << leave.key.code;
  }
}

TEST_F(LogEditorTest, LeavingWithoutAChangeLeavesTheFileAlone) {
  logQsos(3);
  const std::string before = readFile("XX1AA.log");
  struct stat statBefore {};
  ASSERT_EQ(::stat("XX1AA.log", &statBefore), 0);
  // Keys that move but change nothing, and ignored ones.
  run({K::ext(keys::kUp), K::ext(keys::kHome), K::ext(keys::kPgUp), '.', ',', '\t',
       K::ext(keys::kF1), K::ext(keys::kHome), '\b', K::ext(keys::kCtrlEnd), '\x1b'});
  struct stat statAfter {};
  ASSERT_EQ(::stat("XX1AA.log", &statAfter), 0);
  EXPECT_EQ(readFile("XX1AA.log"), before);
  EXPECT_EQ(statAfter.st_ino, statBefore.st_ino);
  EXPECT_EQ(statAfter.st_mtim.tv_sec, statBefore.st_mtim.tv_sec);
  EXPECT_EQ(statAfter.st_mtim.tv_nsec, statBefore.st_mtim.tv_nsec);
  EXPECT_FALSE(platform::fileExists("XX1AA.log.tmp"));
}

TEST_F(LogEditorTest, LeavingRestoresTheMainScreenAndTheEntryFields) {
  logQsos(7);
  state.callField = "QQ9Z";
  state.rcvdField = "12";
  run({'9', '\r'});  // received number 107 becomes 1079
  EXPECT_EQ(state.callField, "QQ9Z");
  EXPECT_EQ(state.rcvdField, "12");
  EXPECT_EQ(console::rowText(15, 20, 33), std::string(14, '\xC4'));
  EXPECT_EQ(console::attributeAt(20, 15), 0x17);
  for (int row = 17; row <= 22; ++row) {
    EXPECT_EQ(console::characterAt(3, row), ' ');
    EXPECT_EQ(console::attributeAt(3, row), 0x17) << row;
  }
  // The recent-QSO window shows records 2..7, the last as edited.
  EXPECT_EQ(console::rowText(17, 4, 49).substr(13, 6), "QQ3A02");
  EXPECT_EQ(console::rowText(22, 4, 49).substr(31, 4), "1079");
  EXPECT_EQ(console::attributeAt(4, 22), 0x17);
}

TEST_F(LogEditorTest, TypingKeepsToTheAcceptedCharactersAndTheWindow) {
  logQsos(2);
  // '.' and ',' are ignored, letters go upper case, ':' is taken.
  std::vector<K> script = {K::ext(keys::kHome),
                           K::ext(keys::kDel),
                           K::ext(keys::kDel),
                           K::ext(keys::kDel),
                           '.',
                           ',',
                           '3',
                           'a',
                           ':'};
  openWith(script);
  EXPECT_EQ(shownRow(2).substr(0, 8), " 3A: CW ");
  EXPECT_EQ(cursorColumn(), 5);

  // Typing on at the end stops where the entity and points would leave the
  // window, and leaves the fields in front alone.
  script.push_back(K::ext(keys::kEnd));
  for (int i = 0; i < 30; ++i) script.push_back('Z');
  openWith(script);
  EXPECT_EQ(shownRow(2).substr(31), " 102ZZZ       3 ");
  EXPECT_EQ(cursorColumn(), 39);
  script.push_back(K::ext(keys::kUp));
  openWith(script);
  EXPECT_EQ(qsoStore.records[1].str(), "JAN.143A:CW18:05QQ3A02      002 102Z     3");
}

TEST_F(LogEditorTest, DeletingAloneChangesTheRow) {
  logQsos(2);
  std::vector<K> script = {K::ext(keys::kHome)};
  for (int i = 0; i < 13; ++i) script.push_back(K::ext(keys::kRight));
  script.push_back(K::ext(keys::kDel));
  script.push_back(K::ext(keys::kUp));
  openWith(script);
  EXPECT_EQ(qsoStore.records[1].view().substr(16, 12), "Q3A02       ");
}

TEST_F(LogEditorTest, ALongRowKeepsItsEntityAndPointsInTheWindow) {
  logQsos(1);
  std::vector<K> script = {K::ext(keys::kHome)};
  for (int i = 0; i < 8; ++i) script.push_back('W');
  openWith(script);
  std::string row = shownRow(1);
  EXPECT_EQ(row.substr(0, 10), " WWW3.5 CW") << "three more columns, then no more";
  EXPECT_EQ(row.substr(38), " QQ    3 ");
}

TEST_F(LogEditorTest, EndGoesJustBehindTheTextOfTheRow) {
  // The received number as logged: End then Backspace takes its last
  // character, never a padding blank.
  struct Case {
    const char* rcvd;
    int endColumn;
    const char* edited;  // after End, Backspace, '9'
  };
  const Case cases[] = {{"18", 36, "019 "}, {"1234", 37, "1239"}, {"5", 36, "009 "}};
  for (const Case& c : cases) {
    startNewLog();
    scoring::resetScoring();
    commit("QQ3ABC", c.rcvd, "18:05", "001");
    openWith({K::ext(keys::kHome), K::ext(keys::kEnd)});
    EXPECT_EQ(cursorColumn(), c.endColumn) << c.rcvd;
    run({K::ext(keys::kHome), K::ext(keys::kEnd), '\b', '9', '\r'});
    EXPECT_EQ(qsoStore.records[0].view().substr(32, 4), c.edited) << c.rcvd;
  }
}

TEST_F(LogEditorTest, CtrlFFindsTheLatestCallHoldingTheTextThenTheOnesBefore) {
  logQsos(30);  // QQ3A01..QQ3A30; the editor opens on 30, records 25..30 in view
  const K ctrlF = keys::kCtrlF;
  const std::vector<K> find3A1 = {ctrlF, '3', 'a', '1', '?', '\r'};
  auto after = [&](std::vector<K> more) {
    std::vector<K> script = find3A1;
    script.insert(script.end(), more.begin(), more.end());
    return script;
  };
  std::vector<K> tenTimes;
  for (int i = 0; i < 10; ++i) tenTimes.insert(tenTimes.end(), {ctrlF, '\r'});
  const struct {
    const char* what;
    std::vector<K> keys;
    const char* call;  // on the cursor's row
    int row;
    bool promptOpen;
  } cases[] = {
      // Out of view: the records move under the cursor's row.
      {"the latest match", find3A1, "QQ3A19", 6, false},
      // In view: the cursor steps to it.
      {"again: the one before", after({ctrlF, '\r'}), "QQ3A18", 5, false},
      {"none before the first", after(tenTimes), "QQ3A10", 1, true},
      {"Esc leaves it where it was", after({ctrlF, '\x1b'}), "QQ3A19", 6, false},
      {"a new text starts from the latest", after({ctrlF, '\b', '\b', '2', '5', '\r'}), "QQ3A25", 6,
       false},
      {"'?' any character, on the row in hand", {ctrlF, 'Q', '?', '3', '\r'}, "QQ3A30", 6, false},
      {"a text no call holds", {ctrlF, 'X', '\r'}, "QQ3A30", 6, true},
  };
  for (const auto& c : cases) {
    openWith(c.keys);
    EXPECT_EQ(cursorRow(), c.promptOpen ? 25 - (kFirstRow - 1) : c.row) << c.what;
    EXPECT_EQ(callOnRow(c.row), c.call) << c.what;
    if (c.promptOpen) {
      EXPECT_NE(console::rowText(25, 4, 51).find("not found"), std::string::npos) << c.what;
      EXPECT_EQ(console::rowText(25, 4, 22), "Find call (? any): ") << c.what;
    } else {
      EXPECT_EQ(cursorColumn(), 15) << c.what << ": at the start of the call";
      EXPECT_EQ(console::rowText(25, 4, 17), "Alt+H for HELP") << c.what;
      EXPECT_EQ(console::rowText(25, 18, 51), std::string(34, ' ')) << c.what;
    }
  }
}

TEST_F(LogEditorTest, ARowChangedBeforeASearchIsKept) {
  logQsos(10);
  run({'\b', keys::kCtrlF, '0', '1', '\r', '\x1b'});  // 110 becomes 11
  EXPECT_EQ(qsoStore.records[9].view().substr(32, 3), "11 ");
  EXPECT_EQ(qsoStore.records[0].view().substr(16, 6), "QQ3A01");
}

TEST_F(LogEditorTest, TheCursorNeverReachesTheEntityOrThePoints) {
  logQsos(2);
  // Right as far as it goes, then type: the character joins the received
  // number, and the entity and points stay in their columns.
  std::vector<K> script;
  for (int i = 0; i < 12; ++i) script.push_back(K::ext(keys::kRight));
  script.push_back('7');
  openWith(script);
  EXPECT_EQ(cursorColumn(), 37);
  EXPECT_EQ(shownRow(2).substr(31, 16), " 1027       3   ");
  // A shorter row entered from a longer one brings the cursor behind its text.
  script.push_back(K::ext(keys::kUp));
  openWith(script);
  EXPECT_EQ(cursorColumn(), 36);
  EXPECT_EQ(qsoStore.records[1].view().substr(32), "1027     3");
}

TEST(NextEditToken, TakesBlankSeparatedTokensFromTheFront) {
  struct Case {
    const char* row;
    const char* token;
    const char* rest;
  };
  const Case cases[] = {
      {" 3.5 CW", "3.5", " CW"},
      {"   QQ3ABC  017", "QQ3ABC", "  017"},
      {"ABCDEFGHIJKLMN X", "ABCDEFGHIJKL", " X"},  // cut to 12
      {"  NOBLANK", "", "NOBLANK"},
      {"", "", ""},
      {"    ", "", ""},
  };
  for (const Case& test : cases) {
    ShortString<54> row = test.row;
    EXPECT_EQ(nextEditToken(row), test.token) << test.row;
    EXPECT_EQ(row, test.rest) << test.row;
  }
}

TEST(RecordFromRow, FieldsAreTakenByPositionAndCutToTheirWidths) {
  const QsoRecord old = "JAN.143.5CW18:05QQ3ABC      017 023 QQ   3";
  struct Case {
    const char* name;
    const char* row;
    const char* record;
  };
  const Case cases[] = {
      {"unchanged", " 3.5 CW 18:05 QQ3ABC       017  023  QQ    3",
       "JAN.143.5CW18:05QQ3ABC      017 023 QQ   3"},
      {"a longer callsign is cut", " 3.5 CW 18:05 QQ3ABCDEFGHIJK 017  023",
       "JAN.143.5CW18:05QQ3ABCDEFGHI017 023 QQ   3"},
      {"a band without its dot is stored as typed", " 35 CW 18:15 QQ3ABC 017 023",
       "JAN.1435 CW18:15QQ3ABC      017 023 QQ   3"},
      {"a deleted band moves the fields left", " CW 18:05 QQ3ABC 017 023",
       "JAN.14CW 18QQ3AB017         023     QQ   3"},
      {"missing fields are blank", " 3.5 CW 18:05", "JAN.143.5CW18:05                    QQ   3"},
      {"the entity and points typed are not taken", " 3.5 CW 18:05 QQ3ABC 017 023 ZZ 9",
       "JAN.143.5CW18:05QQ3ABC      017 023 QQ   3"},
  };
  for (const Case& test : cases)
    EXPECT_EQ(recordFromRow(old, test.row, "QQ   3").str(), test.record) << test.name;
}

}  // namespace
}  // namespace kori::ui
