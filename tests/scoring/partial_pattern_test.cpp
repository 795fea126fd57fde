// SPDX-License-Identifier: GPL-3.0-or-later
// '?' in the typed text: any one character of a call, for the logged calls;
// the dupe check stays exact.
#include "scoring/partial_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scoring/dupe_table.h"

namespace kori::scoring {
namespace {

TEST(PartialPatternTest, FindsTheFirstPlaceWhereEveryCharacterFits) {
  struct Case {
    std::string_view text, pattern;
    std::size_t at;
  };
  constexpr std::size_t none = std::string_view::npos;
  const Case cases[] = {
      {"DL1ABC", "DL", 0},    {"DL1ABC", "ABC", 3},    {"DL1ABC", "?L", 0},
      {"DL1ABC", "1?B", 2},   {"DL1ABC", "??????", 0}, {"DL1ABC", "???????", none},
      {"DL1ABC", "C?", none}, {"DL1ABC", "X?", none},  {"AAB", "A?B", 0},
      {"AAB", "?AB", 0},      {"", "?", none},         {"K1?", "1?", 1},
      {"K1", "", 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(findPattern(c.text, c.pattern), c.at) << c.text << " " << c.pattern;
}

std::vector<std::string> cellsFor(const DupeTable& table, std::string_view typed) {
  std::vector<std::string> cells;
  std::optional<PartialMatches> found = findPartialMatches(table, typed, 1);
  if (!found) return cells;
  for (std::size_t n = 0; n < found->cellCount; ++n) cells.push_back(found->cells[n].key.str());
  return cells;
}

TEST(PartialPatternTest, WildcardMatchesLoggedCallsButNeitherTheirFlagsNorTheirFill) {
  DupeTable table;
  for (const char* call : {"DL1ABC", "DL2ABC", "K1A", "R11A", "OH2/DL1ABCD"})
    dupeLookupInsert(table, call, 1);
  dupeLookupInsert(table, "R11A", 2);
  struct Case {
    std::string_view typed;
    std::vector<std::string> cells;
  };
  const Case cases[] = {
      {"DL?ABC", {"DL1ABC  ", "DL2ABC  "}},
      {"?L2", {"DL2ABC  "}},
      {"K1A?", {}},  // the blank fill is no character
      {"?K", {}},    // nor a tour flag before the call
      {"1?", {"DL1ABC  ", "K1A     ", "OH2/DL1A", "R11A    "}},
      {"?1A", {"DL1ABC  ", "K1A     ", "OH2/DL1A", "R11A    "}},
      {"1ABCD", {}},  // beyond the 8 characters shown
      {"????????", {"OH2/DL1A", "ZZZZZZZZ"}},
  };
  for (const Case& c : cases) EXPECT_EQ(cellsFor(table, c.typed), c.cells) << c.typed;
}

TEST(PartialPatternTest, DupeCheckTakesTheWildcardLiterally) {
  DupeTable table;
  dupeLookupInsert(table, "DL1ABC", 1);
  EXPECT_FALSE(findPartialMatches(table, "DL?ABC", 1)->dupe);
  EXPECT_TRUE(findPartialMatches(table, "DL1ABC", 1)->dupe);
  dupeLookupInsert(table, "DL?ABC", 1);
  EXPECT_TRUE(findPartialMatches(table, "DL?ABC", 1)->dupe);
}

}  // namespace
}  // namespace kori::scoring
