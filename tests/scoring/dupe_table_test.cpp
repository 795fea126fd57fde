// SPDX-License-Identifier: GPL-3.0-or-later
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
    for (const DupeEntry& entry : table.entries) all.push_back(dupeEntryText(entry));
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
  EXPECT_EQ(entries(), std::vector<std::string>{"1111111ZZZZZZZZ    "});
  log("DL1ABC", 1);
  table = DupeTable{};
  EXPECT_EQ(entries(), std::vector<std::string>{"1111111ZZZZZZZZ    "});
  log("DL1ABC", 1);
  clearDupeTable(table);
  EXPECT_EQ(entries(), std::vector<std::string>{"1111111ZZZZZZZZ    "});
}

TEST_F(DupeTableTest, AStationIsADupeOnlyWithinOneTour) {
  EXPECT_FALSE(log("QX1ABC", 1));
  EXPECT_FALSE(log("QX1ABC", 2));
  EXPECT_EQ(entries()[0], "11     QX1ABC      ");
  EXPECT_TRUE(log("QX1ABC", 2));
  EXPECT_EQ(entries(), (std::vector<std::string>{"11     QX1ABC      ", "1111111ZZZZZZZZ    "}));
  EXPECT_FALSE(log("QX1ABC", 7));
  EXPECT_EQ(entries()[0], "11    1QX1ABC      ");
}

TEST_F(DupeTableTest, TheWholeCallIsTheStation) {
  struct Pair {
    const char* first;
    const char* second;
    bool sameStation;
  };
  const Pair pairs[] = {
      {"OH0/DL1ABC", "OH0/DL1ABD", false},  // alike in their first 8 characters
      {"QX1ABC/MM", "QX1ABC/M", false},
      {"QX1ABC/M", "QX1ABC/MM", false},
      {"DL1ABC/P", "DL1ABC/P", true},
      {"DL1A", "DL1A        ", true},  // the blanks of the call field
      {"OH0/DL1ABC/P", "OH0/DL1ABC/P", true},
      {"AB1CDEFGHIJK", "AB1CDEFGHIJL", false},  // the twelfth character counts
      {"ZZZZZZZZZ", "ZZZZZZZZZ", true},
  };
  for (const Pair& pair : pairs) {
    table = DupeTable{};
    EXPECT_FALSE(log(pair.first, 3)) << pair.first;
    EXPECT_EQ(log(pair.second, 3), pair.sameStation) << pair.first << " / " << pair.second;
    EXPECT_EQ(table.count(), pair.sameStation ? 2u : 3u) << pair.first << " / " << pair.second;
  }
  EXPECT_EQ(dupeKey("QX1ABC/MM"), "QX1ABC/MM   ");
}

TEST_F(DupeTableTest, EntriesStayInKeyOrder) {
  for (const char* call : {"OH2BH", "DL1ABC", "ZY9Z", "9A1A", "DL1AB", "/P", "OH0/DL1ABC"})
    log(call, 1);
  EXPECT_TRUE(log("ZZZZZZZZ", 4));    // the sentinel's flags are all set
  EXPECT_FALSE(log("ZZZZZZZZZ", 4));  // a longer call is another station
  // Above 'Z', only possible from a log file: stored in its place and found again.
  EXPECT_FALSE(log("ZZZZZZZ[", 1));
  EXPECT_TRUE(log("ZZZZZZZ[", 1));
  EXPECT_TRUE(log("ZZZZZZZZ", 2));
  // Characters order by their code as bytes 0..255: a high byte sorts above 'Z'.
  EXPECT_FALSE(log("ZZZZZZ\xC4", 1));
  EXPECT_TRUE(log("ZZZZZZ\xC4", 1));
  EXPECT_EQ(entries(), (std::vector<std::string>{
                           "1      /P          ", "1      9A1A        ", "1      DL1AB       ",
                           "1      DL1ABC      ", "1      OH0/DL1ABC  ", "1      OH2BH       ",
                           "1      ZY9Z        ", "1111111ZZZZZZZZ    ", "   1   ZZZZZZZZZ   ",
                           "1      ZZZZZZZ[    ", "1      ZZZZZZ\xC4     "}));
}

TEST_F(DupeTableTest, TheTableGrowsAndEveryStationStaysADupe) {
  // Past the 2500 entries of old, and a station first worked after them.
  std::vector<std::string> calls;
  for (int n = 0; n < 3000; ++n)
    calls.push_back(std::string("A").append(std::to_string(10000 + n * 7 % 3000)));
  for (const std::string& call : calls) EXPECT_FALSE(log(call, 1)) << call;
  ASSERT_EQ(table.count(), 3001u);
  for (const std::string& call : calls) EXPECT_TRUE(log(call, 1)) << call;
  for (const std::string& call : calls) EXPECT_FALSE(log(call, 2)) << call;
  EXPECT_EQ(table.count(), 3001u);
  EXPECT_FALSE(log("B1NEW", 1));
  EXPECT_TRUE(log("B1NEW", 1));
  std::optional<PartialMatches> found = findPartialMatches(table, "A12999", 2);
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->dupe);
  EXPECT_EQ(cellsOf(*found), std::vector<std::string>{"A12999  R"});
}

TEST_F(DupeTableTest, TwoTablesKeepTheirOwnStations) {
  DupeTable other;
  EXPECT_FALSE(log("QX1ABC", 1));
  EXPECT_FALSE(dupeLookupInsert(other, "QX1ABC      ", 1));
  EXPECT_TRUE(log("QX1ABC", 1));
  EXPECT_EQ(other.count(), 2u);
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

TEST_F(DupeTableTest, LongCallsShowTheirFirstEightCharactersAndOnlyTheSameCallIsADupe) {
  log("OH0/DL1ABC", 1);
  log("OH0/DL1ABD", 2);
  struct Case {
    const char* typed;
    std::vector<std::string> cells;
    bool dupe;
  };
  const Case cases[] = {
      {"OH0/", {"OH0/DL1AR", "OH0/DL1A-"}, false},
      {"OH0/DL1ABC", {}, true},  // longer than a cell: no cell, but the marker
      {"OH0/DL1ABD", {}, false},
      {"OH0/DL1A", {"OH0/DL1AR", "OH0/DL1A-"}, false},
  };
  for (const Case& c : cases) {
    std::optional<PartialMatches> found = findPartialMatches(table, c.typed, 1);
    ASSERT_TRUE(found) << c.typed;
    EXPECT_EQ(cellsOf(*found), c.cells) << c.typed;
    EXPECT_EQ(found->dupe, c.dupe) << c.typed;
  }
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
