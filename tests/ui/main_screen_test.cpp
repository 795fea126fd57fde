// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_screen.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "log/qso_store.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"
#include "support/program_fixture.h"

namespace kori::ui {

using contest::state;
using namespace console;

namespace {

// Attributes: background * 16 + foreground.
constexpr std::uint8_t kGreyOnBlue = 0x17, kWhiteOnBlue = 0x1F, kCyanOnBlue = 0x13,
                       kLightRedOnBlue = 0x1C, kBlackOnBlue = 0x10, kBlueOnGrey = 0x71,
                       kGreyOnRed = 0x47;

// A row of the grid with the line-drawing characters shown as themselves, so
// that expected screens read as pictures.
std::string picture(int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column) {
    switch (characterAt(column, row)) {
      case 218:
        text += "┌";
        break;
      case 196:
        text += "─";
        break;
      case 191:
        text += "┐";
        break;
      case 179:
        text += "│";
        break;
      case 192:
        text += "└";
        break;
      case 217:
        text += "┘";
        break;
      case 201:
        text += "╔";
        break;
      case 205:
        text += "═";
        break;
      case 187:
        text += "╗";
        break;
      case 186:
        text += "║";
        break;
      case 200:
        text += "╚";
        break;
      case 188:
        text += "╝";
        break;
      default:
        text += static_cast<char>(characterAt(column, row));
    }
  }
  return text;
}

std::string repeat(std::string_view glyph, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += glyph;
  return text;
}

// Whether every cell of the rectangle has the attribute.
::testing::AssertionResult allCells(int x1, int y1, int x2, int y2, std::uint8_t attribute) {
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x)
      if (attributeAt(x, y) != attribute)
        return ::testing::AssertionFailure()
               << "cell " << x << "," << y << " has " << int(attributeAt(x, y));
  return ::testing::AssertionSuccess();
}

class MainScreenTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    state.ownCall = "QQ3ABC";
    drawMainScreen();
  }

  // A record as the log stores it, for QSO number n.
  static log::QsoRecord record(int n) {
    std::string call = "QQ" + std::to_string(n) + "XY";
    call.resize(12, ' ');
    std::string digit = std::to_string(n % 10);
    return log::QsoRecord(std::string("JAN.143.5CW18:0") + digit + call + "00" + digit + " 01" +
                          digit + " UA   3");
  }
  void storeQsos(int count) {
    for (int n = 1; n <= count; ++n) log::qsoStore.records[n - 1] = record(n);
    state.qsoCount = static_cast<std::uint16_t>(count);
  }
};

TEST_F(MainScreenTest, FixedTextsStandInTheirPlacesOnBlue) {
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column)
      ASSERT_EQ(attributeAt(column, row) >> 4, 1) << column << "," << row;

  EXPECT_EQ(rowText(1, 1, 20), "  CW FUNCs SENDER   ");
  EXPECT_TRUE(allCells(3, 1, 20, 1, kGreyOnBlue));
  EXPECT_EQ(rowText(5, 1, 30), "  Check participations calls: ");
  EXPECT_EQ(rowText(14, 1, 16), "   QQ3ABC log:  ");
  EXPECT_EQ(rowText(16, 4, 49), "Mc  Md UT    Station      Sent Rec  DXCC Pts  ");
  EXPECT_TRUE(allCells(4, 16, 49, 16, kCyanOnBlue));
  EXPECT_EQ(rowText(25, 1, 20), "   Alt+H for HELP   ");
  EXPECT_EQ(rowText(23, 3, 16), " 3.5 CW   :   ");
  EXPECT_TRUE(allCells(3, 23, 16, 23, kWhiteOnBlue));
  EXPECT_EQ(rowText(23, 30, 34), "001  ");
  EXPECT_TRUE(allCells(30, 23, 34, 23, kWhiteOnBlue));
}

TEST_F(MainScreenTest, TitleBoxIsALightRedDoubleFrame) {
  EXPECT_EQ(picture(1, 65, 80), "╔═════════════╗ ");
  EXPECT_EQ(picture(2, 65, 80), "║ \"ZT-Veldra\" ║ ");
  EXPECT_EQ(picture(3, 65, 80), "║  KORI_TEST  ║ ");
  EXPECT_EQ(picture(4, 65, 80), "╚═════════════╝ ");
  EXPECT_TRUE(allCells(65, 1, 79, 1, kLightRedOnBlue));
  EXPECT_TRUE(allCells(65, 4, 79, 4, kLightRedOnBlue));
  EXPECT_TRUE(allCells(65, 2, 65, 3, kLightRedOnBlue));
  EXPECT_TRUE(allCells(79, 2, 79, 3, kLightRedOnBlue));
  EXPECT_TRUE(allCells(66, 2, 77, 2, kLightRedOnBlue));
  EXPECT_TRUE(allCells(66, 3, 76, 3, kLightRedOnBlue));
}

TEST_F(MainScreenTest, LogFrameCarriesTheClockColonsOnItsTopEdge) {
  EXPECT_EQ(picture(15, 1, 51), " ┌" + repeat("─", 37) + "  :  :  ──┐ ");
  for (int row = 16; row <= 23; ++row) {
    EXPECT_EQ(characterAt(2, row), 179) << row;
    EXPECT_EQ(characterAt(50, row), 179) << row;
  }
  EXPECT_EQ(characterAt(2, 24), 192);
  EXPECT_EQ(characterAt(50, 24), 217);
  EXPECT_EQ(rowText(25, 2, 3), "  ");
}

TEST_F(MainScreenTest, FunctionKeyBoxesShareTheirBordersInFourGroups) {
  EXPECT_EQ(picture(2, 1, 65), " ┌Esc─┐ ┌F1──┌F2──┌F3──┌F4──┐ ┌F5──┌F6──┌F7──┌F8──┐ ┌F9──┌F10─┐ ║");
  EXPECT_EQ(picture(3, 1, 65), " │STOP│ │TEST│ NR │ CFM│ DE │ │ STN│CL ?│NR ?│ BFR│ │TEST│AUTO│ ║");
  EXPECT_EQ(picture(4, 1, 65), " └────┘ └────└────└────└────┘ └────└────└────└────┘ └────└────┘ ╚");
  EXPECT_TRUE(allCells(2, 2, 64, 4, kGreyOnBlue));
}

TEST_F(MainScreenTest, RecentQsoWindowKeepsItsRecordsAtTheBottom) {
  struct Case {
    int stored;
    int firstRow;     // row of the first record shown
    int firstRecord;  // number of that record
  };
  for (Case c : {Case{0, 23, 1}, Case{3, 20, 1}, Case{6, 17, 1}, Case{7, 17, 2}}) {
    SCOPED_TRACE(c.stored);
    storeQsos(c.stored);
    showRecentQsos();
    for (int row = 17; row <= 22; ++row) {
      if (row < c.firstRow) {
        EXPECT_EQ(rowText(row, 4, 49), std::string(46, ' ')) << row;
      } else {
        std::string call = "QQ" + std::to_string(c.firstRecord + row - c.firstRow) + "XY";
        call.resize(12, ' ');
        EXPECT_EQ(rowText(row, 17, 28), call) << row;
      }
    }
    EXPECT_TRUE(allCells(4, 17, 49, 22, kGreyOnBlue));
  }
}

TEST_F(MainScreenTest, RecentQsoColumnsStandUnderTheirHeadings) {
  log::qsoStore.records[0] = "JAN.143.5CW18:05QQ3ABC/P    007 042 UA   3";
  log::qsoStore.records[1] = "JAN.143.5CW18:06QQ3ABC/P    008 043      -";
  state.qsoCount = 2;
  showRecentQsos();
  EXPECT_EQ(rowText(16, 4, 49), "Mc  Md UT    Station      Sent Rec  DXCC Pts  ");
  EXPECT_EQ(rowText(21, 4, 49), "3.5 CW 18:05 QQ3ABC/P     007  042  UA    3   ");
  EXPECT_EQ(rowText(22, 4, 49), "3.5 CW 18:06 QQ3ABC/P     008  043        -   ");
  EXPECT_EQ(characterAt(50, 22), 179);  // the frame is untouched
}

TEST_F(MainScreenTest, ResultsShowEveryTourWithTheCurrentOneInverted) {
  scoring::liveScore.totals.tours[0] = {5, 12, 3};
  scoring::liveScore.totals.tours[1] = {2, 6, 1};
  scoring::liveScore.totals.tours[6] = {1, 0, 0};
  scoring::liveScore.totals.sum = {8, 18, 4};
  state.currentTour = 2;
  showResults();
  EXPECT_EQ(rowText(15, 52, 68), "  QQ3ABC results:");
  EXPECT_EQ(picture(15, 69, 80), "────────┐   ");
  EXPECT_EQ(picture(16, 52, 80), " │Tour  QSOs  Pts  Mult  │   ");
  EXPECT_EQ(rowText(17, 54, 76), " 1       5    12    3  ");
  EXPECT_EQ(rowText(18, 54, 76), " 2       2     6    1  ");
  EXPECT_EQ(rowText(19, 54, 76), " 3       0     0    0  ");
  EXPECT_EQ(rowText(23, 54, 76), " 7       1     0    0  ");
  EXPECT_EQ(rowText(24, 54, 76), " Sum     8    18    4  ");
  EXPECT_EQ(picture(25, 52, 80), " └" + repeat("─", 23) + "┘   ");
  EXPECT_TRUE(allCells(54, 18, 75, 18, kBlueOnGrey));
  EXPECT_TRUE(allCells(76, 18, 76, 18, kGreyOnBlue));
  for (int row : {17, 19, 20, 21, 22, 23, 24}) EXPECT_TRUE(allCells(54, row, 76, row, kGreyOnBlue));
}

TEST_F(MainScreenTest, NumbersWiderThanTheirColumnsAreWrittenInFull) {
  scoring::liveScore.totals.tours[0] = {12345, 16959, 7};
  state.currentTour = 3;
  showResults();
  EXPECT_EQ(rowText(17, 54, 76), " 1   12345 16959    7  ");
}

TEST_F(MainScreenTest, MultiplierGridShowsTheFirst28OfTheTourColumnByColumn) {
  scoring::entityTable.count = 60;
  for (int e = 1; e <= 60; ++e)
    scoring::entityTable.lines[e - 1] = "1 E" + std::to_string(e) + ",E" + std::to_string(e) + "A,";
  state.currentTour = 4;
  // 30 multipliers in tour 4: every even entity; odd ones only in tour 3.
  for (int e = 2; e <= 60; e += 2) scoring::liveScore.worked.flags[e - 1][3] = 1;
  for (int e = 1; e <= 60; e += 2) scoring::liveScore.worked.flags[e - 1][2] = 1;
  showTourMultipliers();
  EXPECT_EQ(rowText(5, 52, 80), "   This tour multipliers:    ");
  EXPECT_EQ(rowText(6, 52, 80), std::string(29, ' '));
  EXPECT_EQ(rowText(7, 52, 80), "   E2    E16   E30   E44     ");
  EXPECT_EQ(rowText(8, 52, 80), "   E4    E18   E32   E46     ");
  EXPECT_EQ(rowText(13, 52, 80), "   E14   E28   E42   E56     ");
  EXPECT_EQ(rowText(14, 52, 80), " Score 0        T1 4:59 left ");
  for (int column : {55, 61, 67, 73})
    EXPECT_TRUE(allCells(column, 7, column + 2, 13, kWhiteOnBlue));
  EXPECT_TRUE(allCells(52, 5, 80, 5, kGreyOnBlue));
}

TEST_F(MainScreenTest, AnEntityLineWithoutCommaShowsAsBlanks) {
  scoring::entityTable.count = 3;
  scoring::entityTable.lines[0] = "1 NOCOMMA";
  scoring::entityTable.lines[1] = "1 LONGNAME,";
  scoring::entityTable.lines[2] = "2 UA9,";
  for (int e = 1; e <= 3; ++e) scoring::liveScore.worked.flags[e - 1][0] = 1;
  state.currentTour = 1;
  showTourMultipliers();
  EXPECT_EQ(rowText(7, 55, 60), "      ");
  EXPECT_EQ(rowText(8, 55, 60), "LONG  ");
  EXPECT_EQ(rowText(9, 55, 60), "UA9   ");
}

TEST_F(MainScreenTest, HelpPanelCoversTheTourPanelsInRed) {
  showHelp();
  const std::vector<std::string> rows = {
      "",
      "  Alt+A   Set Auto-CQ delay",
      "  Alt+E   Edit LOG",
      "  Alt+H   HELP On/Off",
      "  Alt+L   Set PTT delay",
      "  Alt+T   Edit CW TEXTs",
      "  Alt+W   Clear QSO",
      "  Alt+X   Exit program",
      " Pg Up/Dn Set own SENT NR",
      "  Alt+K   Keyboard On/Off",
      "   \x18 \x19   CW speed Up/Down",
      "    *    Half-baud CW",
      "   Ins   Send STN + NR",
      "    +    Send 'TU'+OwnCall",
      "    -    Send 'DE'+OwnCall",
      "   Esc   Stop CW sending",
      "         or Clear Stn/Rcvd",
      "  Alt+M   RUN: Enter sends",
      " Ctrl+S  SOUND ON/OFF",
      "  Alt+N   Still to work",
      "  Alt+S   Statistics",
  };
  for (int i = 0; i < 21; ++i) {
    std::string expected = rows[i];
    expected.resize(27, ' ');
    EXPECT_EQ(rowText(5 + i, 52, 78), expected) << "help row " << i + 1;
  }
  EXPECT_TRUE(allCells(52, 5, 78, 25, kGreyOnRed));
  EXPECT_TRUE(allCells(79, 5, 80, 25, kGreyOnBlue));
}

TEST_F(MainScreenTest, TestLampLightsTheF9Label) {
  setTestLamp(true);
  EXPECT_EQ(rowText(3, 53, 58), "\xB3TEST\xB3");
  EXPECT_TRUE(allCells(54, 3, 57, 3, kWhiteOnBlue));
  setTestLamp(false);
  EXPECT_TRUE(allCells(54, 3, 57, 3, kGreyOnBlue));
  showHelp();  // leaves a red background behind
  setTestLamp(true);
  EXPECT_TRUE(allCells(54, 3, 57, 3, kWhiteOnBlue));
}

TEST_F(MainScreenTest, TheLampLeavesTheWindowInUseAsItWas) {
  openPanel(17, 23, 29, 23, 1, 15);
  writeText("QQ3");
  setTestLamp(true);
  writeText("A");
  EXPECT_EQ(rowText(23, 17, 20), "QQ3A");
  EXPECT_EQ(attributeAt(20, 23), kWhiteOnBlue);
}

TEST_F(MainScreenTest, SwitchingTheCwKeysOffDarkensTheHeaderAndTheLamp) {
  setTestLamp(true);
  setCwKeysHeader(false);
  EXPECT_FALSE(state.cwKeysEnabled);
  EXPECT_EQ(rowText(1, 3, 17), "CW FUNCs SENDER");
  EXPECT_TRUE(allCells(3, 1, 20, 1, kBlackOnBlue));
  EXPECT_TRUE(allCells(54, 3, 57, 3, kGreyOnBlue));
  setCwKeysHeader(true);
  EXPECT_TRUE(state.cwKeysEnabled);
  EXPECT_TRUE(allCells(3, 1, 20, 1, kGreyOnBlue));
}

TEST_F(MainScreenTest, TitleBannerIsBlueWithARedNameBox) {
  showTitle();
  EXPECT_EQ(picture(1, 60, 80), " ┌" + repeat("─", 17) + "┐ ");
  EXPECT_EQ(picture(2, 60, 62), " │ ");
  EXPECT_EQ(picture(2, 78, 80), " │ ");
  EXPECT_EQ(rowText(2, 63, 77), "  \"ZT-Veldra\"  ");
  EXPECT_EQ(rowText(3, 63, 77), "   KORI_TEST   ");
  EXPECT_EQ(picture(4, 60, 80), " └" + repeat("─", 7) + "by QQ0XYZ─┘ ");
  EXPECT_TRUE(allCells(63, 2, 77, 3, 0x4F));
  EXPECT_TRUE(allCells(1, 1, 62, 5, 0x1C));
  EXPECT_TRUE(allCells(1, 6, 80, 25, 0x07));
  ASSERT_FALSE(fake.tones().empty());
  EXPECT_EQ(fake.tones().back().hertz, 0);
}

}  // namespace
}  // namespace kori::ui
