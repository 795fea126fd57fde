// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori at its main screen: a call typed in lower case shows in
// upper case in the call field, the partial-call grid lists the logged calls
// that contain it, the entry line shows the call's entity and points, the
// bottom row tells a clock out of step, and Alt+H brings the help panel and
// takes it away again.
#include <gtest/gtest.h>
#include <sys/timex.h>

#include <fstream>
#include <iterator>
#include <string>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

using NamedKey = TerminalSession::NamedKey;

constexpr int kEntryRow = 23;
constexpr int kCallColumn = 17;  // the call field is columns 17..29
constexpr int kCallWidth = 13;
constexpr char kMainScreenText[] = "Alt+H for HELP";

std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

class MainScreenEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
    session.writeFile("Texts.lst", shippedFile("Texts.lst"));
    session.writeFile("ZT_KORI.ini", "QQ9XYZ\r\n1\r\n60\r\n5030\r\n");
    session.start();
    ASSERT_TRUE(session.waitForText("KORI_TEST")) << session.screenText();
    ASSERT_TRUE(session.pressEnterUntil(kMainScreenText)) << session.screenText();
    waitOutTourChange();
  }

  // A test that logs and then looks at this tour's colours must not straddle
  // a tour change: in the last seconds of a tour, wait for the next one.
  void waitOutTourChange() {
    session.settle();
    std::string clock = session.textAt(15, 40, 8);  // HH:MM:SS on the log frame
    if (clock.size() != 8 || clock[4] != '9' || clock.substr(6) < "50") return;
    std::string nextMinute =
        clock.substr(3, 1) == "5" ? "00" : std::string{static_cast<char>(clock[3] + 1), '0'};
    session.waitForTextAt(15, 43, nextMinute, 15000);
  }

  void TearDown() override { quitFromMainScreen(session); }

  void logQso(const std::string& call, const std::string& rcvd) {
    logQsoAndWait(session, "QQ9XYZ.log", call, rcvd);
  }

  // Esc alone: the next key waits until the terminal's Esc can no longer
  // begin a sequence with it.
  void clearCallField() {
    session.sendKey(NamedKey::kEsc);
    session.settle(100);
  }

  std::string callField() const { return session.textAt(kEntryRow, kCallColumn, kCallWidth); }

  TerminalSession session;
};

TEST_F(MainScreenEndToEnd, LowerCaseCallShowsInUpperCaseWithItsPartialMatches) {
  ASSERT_NO_FATAL_FAILURE(logQso("DL1ABC", "5"));
  ASSERT_NO_FATAL_FAILURE(logQso("OK1XYZ", "7"));

  session.sendText("l1a");
  ASSERT_TRUE(session.waitFor([&] { return callField() == padded("L1A", kCallWidth); }))
      << session.screenText();
  session.settle();
  EXPECT_EQ(session.cell(kEntryRow, kCallColumn).pcForeground(), 15);
  EXPECT_EQ(session.cell(kEntryRow, kCallColumn).pcBackground(), 1);
  EXPECT_EQ(session.cursorRow(), kEntryRow);
  EXPECT_EQ(session.cursorColumn(), kCallColumn + 3);

  // The first grid cell is row 7 from column 3; OK1XYZ holds no "L1A".
  EXPECT_EQ(session.textAt(7, 3, 9), "DL1ABC   ") << session.screenText();
  for (int row = 8; row <= 12; ++row)
    EXPECT_EQ(session.textAt(row, 3, 47), std::string(47, ' ')) << "row " << row;
  EXPECT_EQ(session.textAt(7, 12, 38), std::string(38, ' '));
  EXPECT_EQ(session.cell(7, 3).pcForeground(), 12) << "worked in this tour: light red";
  // No dupe marker (L1A's entity and points stand beside its place).
  EXPECT_EQ(session.cell(kEntryRow, 44).pcBackground(), 1);
  EXPECT_EQ(session.textAt(kEntryRow, 47, 3), std::string(3, ' '));

  // The whole call of a station worked in this tour is a dupe.
  for (int i = 0; i < 3; ++i) session.sendKey(NamedKey::kBackspace);
  session.sendText("dl1abc");
  ASSERT_TRUE(session.waitForTextAt(kEntryRow, 44, " DUPE")) << session.screenText();
  EXPECT_EQ(callField(), padded("DL1ABC", kCallWidth));
  EXPECT_EQ(session.cell(kEntryRow, 45).pcForeground(), 14);
  EXPECT_EQ(session.cell(kEntryRow, 45).pcBackground(), 4);
}

TEST_F(MainScreenEndToEnd, TheCallInHandShowsItsEntityAndPointsUntilTheFieldClears) {
  ASSERT_NO_FATAL_FAILURE(logQso("UA9XAA", "5"));
  const struct {
    const char* typed;
    const char* shown;  // columns 40..46: the entity, a blank, the points
    int entityColour;
  } cases[] = {
      {"dl1", "DL    2", 14},   // a prefix-list call, a new multiplier: yellow
      {"ua9xb", "UA9X  2", 3},  // a call area worked in this tour: cyan
      {"qq1", "       ", 3},    // no entity: blank
  };
  for (const auto& c : cases) {
    clearCallField();
    session.sendText(c.typed);
    ASSERT_TRUE(session.waitForTextAt(kEntryRow, 40, c.shown)) << c.typed << "\n"
                                                               << session.screenText();
    if (c.shown[0] != ' ') {
      EXPECT_EQ(session.cell(kEntryRow, 40).pcForeground(), c.entityColour) << c.typed;
    }
  }
  clearCallField();
  session.sendText("dl1");
  ASSERT_TRUE(session.waitForTextAt(kEntryRow, 40, "DL")) << session.screenText();
  session.sendKey(NamedKey::kEsc);
  EXPECT_TRUE(session.waitForTextAt(kEntryRow, 40, std::string(10, ' '))) << session.screenText();
}

TEST_F(MainScreenEndToEnd, TheBottomRowSaysWhatTheKernelSaysOfTheClock) {
  timex query{};
  const int clockState = ::adjtimex(&query);
  const bool inStep = clockState != TIME_ERROR && (query.status & STA_UNSYNC) == 0;
  if (!inStep) {
    EXPECT_TRUE(session.waitForTextAt(25, 19, "Clock not synchronised")) << session.screenText();
  } else if (query.esterror > 1000000) {
    EXPECT_TRUE(session.waitForTextAt(25, 19, "Clock off by up to")) << session.screenText();
  } else {
    session.settle();
    EXPECT_EQ(session.textAt(25, 19, 33), std::string(33, ' ')) << session.screenText();
  }
  EXPECT_EQ(session.textAt(25, 4, 14), kMainScreenText);
}

TEST_F(MainScreenEndToEnd, BackspaceBelowTwoCharactersEmptiesTheGrid) {
  ASSERT_NO_FATAL_FAILURE(logQso("DL1ABC", "5"));
  session.sendText("dl");
  ASSERT_TRUE(session.waitForTextAt(7, 3, "DL1ABC")) << session.screenText();
  session.sendKey(NamedKey::kBackspace);
  ASSERT_TRUE(session.waitFor([&] { return callField() == padded("D", kCallWidth); }))
      << session.screenText();
  EXPECT_TRUE(session.waitForTextAt(7, 3, std::string(9, ' '))) << session.screenText();
}

TEST_F(MainScreenEndToEnd, AltHShowsTheHelpPanelAndTakesItAway) {
  // Blue, but for the current tour's row of the results, which is inverted.
  auto expectTourPanels = [&] {
    EXPECT_EQ(session.textAt(5, 52, 25), "   This tour multipliers:") << session.screenText();
    EXPECT_EQ(session.textAt(16, 54, 21), "Tour  QSOs  Pts  Mult");
    int tourRow = 16 + (session.textAt(15, 43, 1)[0] - '0') + 1;
    for (int row = 5; row <= 25; ++row)
      for (int column = 52; column <= 78; ++column) {
        bool inverted = row == tourRow && column >= 54 && column <= 75;
        ASSERT_EQ(session.cell(row, column).pcBackground(), inverted ? 7 : 1)
            << "row " << row << " column " << column << "\n"
            << session.screenText();
      }
  };
  session.settle();
  expectTourPanels();

  session.sendAlt('h');
  ASSERT_TRUE(session.waitForTextAt(8, 52, "  Alt+H   HELP On/Off")) << session.screenText();
  session.settle();
  EXPECT_EQ(session.textAt(6, 52, 27), "  Alt+A   Set Auto-CQ delay");
  EXPECT_EQ(session.textAt(23, 52, 21), " Ctrl+S  SOUND ON/OFF");
  EXPECT_EQ(session.textAt(15, 52, 3), "   ") << "the help covers the results panel";
  for (int row = 5; row <= 25; ++row)
    for (int column = 52; column <= 78; ++column)
      ASSERT_EQ(session.cell(row, column).pcBackground(), 4)
          << "row " << row << " column " << column << "\n"
          << session.screenText();
  EXPECT_EQ(session.cell(5, 79).pcBackground(), 1) << "the panel ends at column 78";

  session.sendAlt('h');
  ASSERT_TRUE(session.waitForTextAt(5, 52, "   This tour multipliers:")) << session.screenText();
  session.settle();
  expectTourPanels();
  EXPECT_EQ(session.screenText().find("HELP On/Off"), std::string::npos);
}

}  // namespace
}  // namespace kori::testing
