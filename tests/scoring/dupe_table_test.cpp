#include "scoring/dupe_table.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "contest/contest_state.h"
#include "support/program_fixture.h"

namespace kori::scoring {
namespace {

constexpr std::uint8_t kGreyOnBlue = 0x17;
constexpr std::uint8_t kLightRedOnBlue = 0x1C;
constexpr std::uint8_t kYellowOnRed = 0x4E;
constexpr std::uint8_t kBlueOnBlue = 0x11;

class DupeTableTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    clearDupeTable();
  }
  // Logs like the log does: the call field padded to 12.
  bool log(std::string call, std::uint8_t tour) {
    call.resize(12, ' ');
    dupeLookupInsert(call, tour);
    return contest::state.dupeFlag;
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < contest::state.dupeCount; ++i)
      all.push_back(dupeTable.entries[i].str());
    return all;
  }
  void type(const std::string& text) {
    contest::state.callField = text;
    checkPartial();
  }
  // Cell n of the partial grid: its 9 columns and the colour of the first.
  std::string cellText(int n) const {
    int x = 3 + 9 * (n / 6);
    return console::rowText(7 + n % 6, x, x + 8);
  }
  std::uint8_t cellColour(int n) const { return console::attributeAt(3 + 9 * (n / 6), 7 + n % 6); }
  bool gridIsEmpty() const {
    for (int row = 6; row <= 12; ++row)
      for (int column = 3; column <= 49; ++column)
        if (console::characterAt(column, row) != ' ' ||
            console::attributeAt(column, row) != kGreyOnBlue)
          return false;
    return true;
  }
};

TEST_F(DupeTableTest, ClearLeavesOnlyTheSentinel) {
  log("DL1ABC", 1);
  clearDupeTable();
  EXPECT_EQ(entries(), std::vector<std::string>{"1111111ZZZZZZZZ"});
}

TEST_F(DupeTableTest, AStationIsADupeOnlyWithinOneTour) {
  EXPECT_FALSE(log("QX1ABC", 1));
  EXPECT_FALSE(log("QX1ABC", 2));
  EXPECT_EQ(entries()[0], "11     QX1ABC  ");
  EXPECT_TRUE(log("QX1ABC", 2));
  EXPECT_EQ(entries(), (std::vector<std::string>{"11     QX1ABC  ", "1111111ZZZZZZZZ"}));
  EXPECT_FALSE(log("QX1ABC", 7));
  EXPECT_EQ(entries()[0], "11    1QX1ABC  ");
}

TEST_F(DupeTableTest, TheFirstEightCharactersAreTheStation) {
  EXPECT_EQ(dupeKey("QX1ABC/MM"), "QX1ABC/M");
  EXPECT_EQ(dupeKey("DL1A"), "DL1A    ");
  EXPECT_FALSE(log("QX1ABC/MM", 3));
  EXPECT_TRUE(log("QX1ABC/M", 3));
  EXPECT_EQ(contest::state.dupeCount, 2);
}

TEST_F(DupeTableTest, EntriesStayInKeyOrderWithTheSentinelLast) {
  for (const char* call : {"OH2BH", "DL1ABC", "ZY9Z", "9A1A", "DL1AB", "/P"}) log(call, 1);
  EXPECT_TRUE(log("ZZZZZZZZ", 4));  // the sentinel's flags are all set
  // Above 'Z', only possible from a log file: stored before the sentinel and found again.
  EXPECT_FALSE(log("ZZZZZZZ[", 1));
  EXPECT_TRUE(log("ZZZZZZZ[", 1));
  EXPECT_TRUE(log("ZZZZZZZZ", 2));  // the sentinel is still met behind such a key
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"1      /P      ", "1      9A1A    ", "1      DL1AB   ",
                                      "1      DL1ABC  ", "1      OH2BH   ", "1      ZY9Z    ",
                                      "1      ZZZZZZZ[", "1111111ZZZZZZZZ"}));
}

TEST_F(DupeTableTest, AFullTableStoresNoNewStationButFindsTheOldOnes) {
  for (int n = 0; n < 2499; ++n) log(std::string("A").append(std::to_string(10000 + n)), 1);
  ASSERT_EQ(contest::state.dupeCount, 2500);
  EXPECT_FALSE(log("B1NEW", 1));
  EXPECT_FALSE(log("B1NEW", 1));
  EXPECT_EQ(contest::state.dupeCount, 2500);
  EXPECT_TRUE(log("A10000", 1));
  EXPECT_TRUE(log("A12498", 1));
  EXPECT_FALSE(log("A12498", 2));
  EXPECT_EQ(dupeTable.entries[2499], "1111111ZZZZZZZZ");
}

TEST_F(DupeTableTest, PartialGridListsMatchesInKeyOrderColouredByTour) {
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

TEST_F(DupeTableTest, PartialGridFillsThirtyCellsColumnByColumn) {
  for (int n = 0; n < 35; ++n) log("K1A" + std::to_string(100 + n), 1);
  type("K1");
  EXPECT_EQ(cellText(0), "K1A100   ");
  EXPECT_EQ(console::rowText(12, 3, 11), "K1A105   ");
  EXPECT_EQ(console::rowText(7, 12, 20), "K1A106   ");
  EXPECT_EQ(console::rowText(12, 39, 47), "K1A129   ");
  for (int row = 6; row <= 12; ++row)
    EXPECT_EQ(console::rowText(row, 1, 80).find("K1A130"), std::string::npos) << "row " << row;
}

TEST_F(DupeTableTest, TextFoundFirstInTheTourFlagsIsNotListed) {
  log("R11A", 1);
  log("R11A", 2);  // entry "11     R11A    "
  log("K11B", 1);  // entry "1      K11B    ": its first "11" is in the key
  type("11");
  EXPECT_EQ(cellText(0), "K11B     ");
  EXPECT_EQ(cellText(1), "         ");
}

TEST_F(DupeTableTest, SentinelShowsForZzAndIsADupeForEightZs) {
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

TEST_F(DupeTableTest, DupeMarkerFollowsTheTypingAndSurvivesAShortField) {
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

}  // namespace
}  // namespace kori::scoring
