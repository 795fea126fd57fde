// SPDX-License-Identifier: GPL-3.0-or-later
// The partial-call grid and the " DUPE" marker as the call field shows them.
#include "ui/partial_grid.h"

#include <string>
#include <utility>
#include <vector>

#include "console/console.h"
#include "contest/contest_state.h"
#include "scoring/known_calls.h"
#include "scoring/score.h"
#include "support/program_fixture.h"

namespace kori::ui {
namespace {

constexpr std::uint8_t kGreyOnBlue = 0x17;
constexpr std::uint8_t kLightRedOnBlue = 0x1C;
constexpr std::uint8_t kYellowOnRed = 0x4E;
constexpr std::uint8_t kBlueOnBlue = 0x11;
constexpr std::uint8_t kLightCyanOnBlue = 0x1B;

class PartialGridTest : public testing::ProgramTest {
 protected:
  // Logs into the running contest's table like the log does: padded to 12.
  static void log(std::string call, std::uint8_t tour) {
    call.resize(12, ' ');
    scoring::dupeLookupInsert(scoring::liveScore.dupes, call, tour);
  }
  static void type(const std::string& text) {
    contest::state.callField = text;
    checkPartial();
  }
  // Cell n of the partial grid: its 9 columns and the colour of the first.
  static std::string cellText(int n) {
    int x = 3 + 9 * (n / 6);
    return console::rowText(7 + n % 6, x, x + 8);
  }
  static std::uint8_t cellColour(int n) { return console::attributeAt(3 + 9 * (n / 6), 7 + n % 6); }
  static bool gridIsEmpty() {
    for (int row = 6; row <= 12; ++row)
      for (int column = 3; column <= 49; ++column)
        if (console::characterAt(column, row) != ' ' ||
            console::attributeAt(column, row) != kGreyOnBlue)
          return false;
    return true;
  }
};

TEST_F(PartialGridTest, PartialGridListsMatchesInKeyOrderColouredByTour) {
  log("SM5ABC", 1);
  log("OH2DL", 1);
  log("DL2XYZ", 2);
  log("DL1ABC", 1);
  contest::state.currentTour = 1;
  type("DL");
  EXPECT_EQ(cellText(0), "DL1ABC   ");
  EXPECT_EQ(cellColour(0), kLightRedOnBlue);
  EXPECT_EQ(cellText(1), "DL2XYZ   ");
  EXPECT_EQ(cellColour(1), kGreyOnBlue);
  EXPECT_EQ(cellText(2), "OH2DL    ");
  EXPECT_EQ(cellColour(2), kLightRedOnBlue);
  EXPECT_EQ(cellText(3), "         ");
  EXPECT_EQ(console::rowText(6, 3, 49), std::string(47, ' '));
  EXPECT_FALSE(contest::state.dupeFlag);
  EXPECT_EQ(console::attributeAt(44, 23), kBlueOnBlue);
}

TEST_F(PartialGridTest, PartialGridFillsThirtyCellsColumnByColumn) {
  for (int n = 0; n < 35; ++n) log("K1A" + std::to_string(100 + n), 1);
  type("K1");
  EXPECT_EQ(cellText(0), "K1A100   ");
  EXPECT_EQ(console::rowText(12, 3, 11), "K1A105   ");
  EXPECT_EQ(console::rowText(7, 12, 20), "K1A106   ");
  EXPECT_EQ(console::rowText(12, 39, 47), "K1A129   ");
  for (int row = 6; row <= 12; ++row)
    EXPECT_EQ(console::rowText(row, 1, 80).find("K1A130"), std::string::npos) << "row " << row;
}

TEST_F(PartialGridTest, TextFoundFirstInTheTourFlagsIsNotListed) {
  log("R11A", 1);
  log("R11A", 2);  // entry "11     R11A    "
  log("K11B", 1);  // entry "1      K11B    ": its first "11" is in the key
  type("11");
  EXPECT_EQ(cellText(0), "K11B     ");
  EXPECT_EQ(cellText(1), "         ");
}

TEST_F(PartialGridTest, SentinelShowsForZzAndIsADupeForEightZs) {
  contest::state.currentTour = 3;
  type("ZZ");
  EXPECT_EQ(cellText(0), "ZZZZZZZZ ");
  EXPECT_EQ(cellColour(0), kLightRedOnBlue);
  EXPECT_FALSE(contest::state.dupeFlag);
  type("ZZZZZZZZ");
  EXPECT_TRUE(contest::state.dupeFlag);
  EXPECT_EQ(console::rowText(23, 44, 49), " DUPE ");
  EXPECT_EQ(console::attributeAt(44, 23), kYellowOnRed);
  EXPECT_EQ(console::attributeAt(49, 23), kYellowOnRed);
}

TEST_F(PartialGridTest, DupeMarkerFollowsTheTypingAndSurvivesAShortField) {
  log("K1", 1);
  log("K1ABC", 2);
  contest::state.currentTour = 1;
  type("K1");
  EXPECT_TRUE(contest::state.dupeFlag);
  EXPECT_EQ(console::rowText(23, 44, 49), " DUPE ");
  // One character: the grid empties, the marker and the flag stay.
  type("K");
  EXPECT_TRUE(gridIsEmpty());
  EXPECT_TRUE(contest::state.dupeFlag);
  EXPECT_EQ(console::rowText(23, 44, 49), " DUPE ");
  // Worked only in tour 2: listed in grey, no dupe, marker cleared.
  type("K1ABC");
  EXPECT_FALSE(contest::state.dupeFlag);
  EXPECT_EQ(cellText(0), "K1ABC    ");
  EXPECT_EQ(cellColour(0), kGreyOnBlue);
  EXPECT_EQ(console::rowText(23, 44, 49), "      ");
  EXPECT_EQ(console::attributeAt(44, 23), kBlueOnBlue);
  EXPECT_EQ(console::attributeAt(49, 23), kBlueOnBlue);
}

TEST_F(PartialGridTest, TheMarkerIsDrawnWhereTheTableMeetsTheDupe) {
  // The last thing drawn holds the cursor: the dupe's own cell, after its marker.
  log("QZA100", 1);
  log("QZA105", 1);
  type("QZA10");
  EXPECT_FALSE(contest::state.dupeFlag);
  type("QZA105");
  EXPECT_TRUE(contest::state.dupeFlag);
  console::flush();
  EXPECT_EQ(console::console.screen.cursorRow, 7);
  EXPECT_EQ(console::console.screen.cursorColumn, 3 + 8) << "behind the cell's 8 characters";
}

class KnownCallsGridTest : public PartialGridTest {
 protected:
  static void know(const std::vector<std::string>& calls) {
    std::vector<scoring::ShownCall> shown;
    for (const std::string& call : calls) shown.push_back(scoring::shownCallOf(call));
    scoring::knownCalls = scoring::indexKnownCalls(std::move(shown));
  }
};

TEST_F(KnownCallsGridTest, KnownCallsFollowTheLoggedOnesInTheirOwnColourAndNeverTwice) {
  know({"DL9AA", "DL1ABC", "OH2/DL1ABCD", "DL5ZZ", "K1AB"});
  log("DL1ABC", 1);  // known as well: shown once, as logged
  log("SM5DL", 2);
  contest::state.currentTour = 1;
  type("DL");
  const std::pair<std::string, std::uint8_t> expected[] = {
      {"DL1ABC   ", kLightRedOnBlue},  {"SM5DL    ", kGreyOnBlue},
      {"DL5ZZ    ", kLightCyanOnBlue}, {"DL9AA    ", kLightCyanOnBlue},
      {"OH2/DL1A ", kLightCyanOnBlue}, {"         ", kGreyOnBlue},
  };
  for (int n = 0; n < 6; ++n) {
    EXPECT_EQ(cellText(n), expected[n].first) << "cell " << n;
    EXPECT_EQ(cellColour(n), expected[n].second) << "cell " << n;
  }
  // '?' for one character, over both kinds; the dupe check stays exact.
  type("DL?A");
  EXPECT_EQ(cellText(0), "DL1ABC   ");
  EXPECT_EQ(cellText(1), "DL9AA    ");
  EXPECT_EQ(cellColour(1), kLightCyanOnBlue);
  EXPECT_EQ(cellText(2), "OH2/DL1A ");
  EXPECT_EQ(cellText(3), "         ");
  type("DL?ABC");
  EXPECT_FALSE(contest::state.dupeFlag);
  type("DL1ABC");
  EXPECT_TRUE(contest::state.dupeFlag);
}

TEST_F(KnownCallsGridTest, KnownCallsTakeOnlyTheCellsTheLoggedOnesLeave) {
  std::vector<std::string> known;
  for (int n = 0; n < 40; ++n) known.push_back("K2B" + std::to_string(100 + n));
  know(known);
  for (int n = 0; n < 28; ++n) log("K2A" + std::to_string(100 + n), 1);
  type("K2");
  EXPECT_EQ(cellText(27), "K2A127   ");
  EXPECT_EQ(cellText(28), "K2B100   ");
  EXPECT_EQ(cellColour(28), kLightCyanOnBlue);
  EXPECT_EQ(cellText(29), "K2B101   ");
  for (int row = 6; row <= 12; ++row)
    EXPECT_EQ(console::rowText(row, 1, 80).find("K2B102"), std::string::npos) << "row " << row;
}

}  // namespace
}  // namespace kori::ui
