#include "scoring/dupe_table.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace kori::scoring {
namespace {

class DupeTableTest : public ::testing::Test {
 protected:
  // Logs like the log does: the call field padded to 12.
  bool log(std::string call, std::uint8_t tour) {
    call.resize(12, ' ');
    return dupeLookupInsert(table, call, tour);
  }
  std::vector<std::string> entries() const {
    std::vector<std::string> all;
    for (std::size_t i = 0; i < table.count; ++i) all.push_back(table.entries[i].str());
    return all;
  }
  // The keys of the partial matches, and their tour colour as 'R' or '-'.
  std::vector<std::string> cellsOf(const PartialMatches& found) const {
    std::vector<std::string> cells;
    for (std::size_t n = 0; n < found.cellCount; ++n)
      cells.push_back(found.cells[n].key.str() + (found.cells[n].workedThisTour ? "R" : "-"));
    return cells;
  }

  DupeTable table;
};

TEST_F(DupeTableTest, AFreshTableHoldsOnlyTheSentinel) {
  EXPECT_EQ(entries(), std::vector<std::string>{"1111111ZZZZZZZZ"});
  log("DL1ABC", 1);
  table = DupeTable{};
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
  EXPECT_EQ(table.count, 2);
}

TEST_F(DupeTableTest, EntriesStayInKeyOrderWithTheSentinelLast) {
  for (const char* call : {"OH2BH", "DL1ABC", "ZY9Z", "9A1A", "DL1AB", "/P"}) log(call, 1);
  EXPECT_TRUE(log("ZZZZZZZZ", 4));  // the sentinel's flags are all set
  // Above 'Z', only possible from a log file: stored before the sentinel and found again.
  EXPECT_FALSE(log("ZZZZZZZ[", 1));
  EXPECT_TRUE(log("ZZZZZZZ[", 1));
  EXPECT_TRUE(log("ZZZZZZZZ", 2));  // the sentinel is still met behind such a key
  // Characters order by their code as bytes 0..255: a high byte sorts above 'Z'.
  EXPECT_FALSE(log("ZZZZZZ\xC4", 1));
  EXPECT_TRUE(log("ZZZZZZ\xC4", 1));
  EXPECT_EQ(entries(),
            (std::vector<std::string>{"1      /P      ", "1      9A1A    ", "1      DL1AB   ",
                                      "1      DL1ABC  ", "1      OH2BH   ", "1      ZY9Z    ",
                                      "1      ZZZZZZZ[", "1      ZZZZZZ\xC4 ", "1111111ZZZZZZZZ"}));
}

TEST_F(DupeTableTest, AFullTableStoresNoNewStationButFindsTheOldOnes) {
  for (int n = 0; n < 2499; ++n) log(std::string("A").append(std::to_string(10000 + n)), 1);
  ASSERT_EQ(table.count, 2500);
  EXPECT_FALSE(log("B1NEW", 1));
  EXPECT_FALSE(log("B1NEW", 1));
  EXPECT_EQ(table.count, 2500);
  EXPECT_TRUE(log("A10000", 1));
  EXPECT_TRUE(log("A12498", 1));
  EXPECT_FALSE(log("A12498", 2));
  EXPECT_EQ(table.entries[2499], "1111111ZZZZZZZZ");
}

TEST_F(DupeTableTest, TwoTablesKeepTheirOwnStations) {
  DupeTable other;
  EXPECT_FALSE(log("QX1ABC", 1));
  EXPECT_FALSE(dupeLookupInsert(other, "QX1ABC      ", 1));
  EXPECT_TRUE(log("QX1ABC", 1));
  EXPECT_EQ(other.count, 2);
}

TEST_F(DupeTableTest, PartialMatchesInKeyOrderWithTheirTour) {
  log("SM5ABC", 1);
  log("OH2DL", 1);
  log("DL2XYZ", 2);
  log("DL1ABC", 1);
  std::optional<PartialMatches> found = findPartialMatches(table, "DL", 1);
  ASSERT_TRUE(found);
  EXPECT_EQ(cellsOf(*found), (std::vector<std::string>{"DL1ABC  R", "DL2XYZ  -", "OH2DL   R"}));
  EXPECT_FALSE(found->dupe);
}

TEST_F(DupeTableTest, FewerThanTwoCharactersSearchNothing) {
  log("K1", 1);
  EXPECT_FALSE(findPartialMatches(table, "K", 1));
  EXPECT_FALSE(findPartialMatches(table, "", 1));
  EXPECT_TRUE(findPartialMatches(table, "K1", 1));
}

TEST_F(DupeTableTest, TextFoundFirstInTheTourFlagsIsNoMatch) {
  log("R11A", 1);
  log("R11A", 2);  // entry "11     R11A    "
  log("K11B", 1);  // entry "1      K11B    ": its first "11" is in the key
  std::optional<PartialMatches> found = findPartialMatches(table, "11", 1);
  ASSERT_TRUE(found);
  EXPECT_EQ(cellsOf(*found), std::vector<std::string>{"K11B    R"});
}

TEST_F(DupeTableTest, TheDupeIsFoundPastThirtyMatchesAndKnowsItsPlace) {
  for (int n = 0; n < 35; ++n) log("QZA" + std::to_string(100 + n), 1);
  log("ZA", 1);  // its key sorts after every QZA
  std::optional<PartialMatches> found = findPartialMatches(table, "ZA", 1);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->cellCount, 30);
  EXPECT_EQ(found->cells[29].key, "QZA129  ");
  EXPECT_TRUE(found->dupe);
  EXPECT_EQ(found->cellsBeforeDupe, 30);

  found = findPartialMatches(table, "QZA1", 1);
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->dupe);
  found = findPartialMatches(table, "QZA105", 1);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->dupe);
  EXPECT_EQ(found->cellsBeforeDupe, 0) << "met before its own cell";
  EXPECT_EQ(cellsOf(*found), std::vector<std::string>{"QZA105  R"});
  EXPECT_FALSE(findPartialMatches(table, "QZA105", 2)->dupe) << "worked in tour 1 only";
}

TEST_F(DupeTableTest, TheSentinelMatchesZzAndIsADupeForEightZs) {
  std::optional<PartialMatches> found = findPartialMatches(table, "ZZ", 3);
  ASSERT_TRUE(found);
  EXPECT_EQ(cellsOf(*found), std::vector<std::string>{"ZZZZZZZZR"});
  EXPECT_FALSE(found->dupe);
  EXPECT_TRUE(findPartialMatches(table, "ZZZZZZZZ", 3)->dupe);
}

}  // namespace
}  // namespace kori::scoring
