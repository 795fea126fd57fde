// SPDX-License-Identifier: GPL-3.0-or-later
// The known calls: what a line of MASTER.SCP gives, the file read whole, and
// the index searched against a plain scan of every call.
#include "scoring/known_calls.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "scoring/partial_pattern.h"
#include "support/program_fixture.h"

namespace kori::scoring {
namespace {

std::string textOf(const ShownCall& shown) {
  return std::string(callOfKey(std::string_view(shown.data(), shown.size())));
}

std::vector<std::string> cellTexts(const PartialMatches& found) {
  std::vector<std::string> texts;
  for (std::size_t n = 0; n < found.cellCount; ++n) {
    std::string text = found.cells[n].key.str();
    texts.push_back(text.substr(0, text.find_last_not_of(' ') + 1));
  }
  return texts;
}

KnownCalls knownOf(const std::vector<std::string>& calls) {
  std::vector<ShownCall> shown;
  for (const std::string& call : calls) shown.push_back(shownCallOf(call));
  return indexKnownCalls(std::move(shown));
}

// The known matches alone, with these calls logged before.
std::vector<std::string> knownMatches(const KnownCalls& known, const DupeTable& logged,
                                      std::string_view typed) {
  PartialMatches found;
  addKnownMatches(known, logged, typed, found);
  return cellTexts(found);
}

TEST(KnownCallsLineTest, LinesGiveACallACommentOrASkip) {
  struct Case {
    std::string line;
    KnownCallsLine kind;
    std::string call;
  };
  const Case cases[] = {
      {"DL1ABC", KnownCallsLine::call, "DL1ABC"},
      {"dl1abc", KnownCallsLine::call, "DL1ABC"},
      {"  OH2/DL1ABC\t", KnownCallsLine::call, "OH2/DL1ABC"},
      {"VP2E/W1ABCDE", KnownCallsLine::call, "VP2E/W1ABCDE"},  // 12, the longest
      {"VP2E/W1ABCDEF", KnownCallsLine::skipped, ""},
      {"", KnownCallsLine::skipped, ""},
      {"   ", KnownCallsLine::skipped, ""},
      {"# DL1ABC", KnownCallsLine::comment, ""},
      {"#", KnownCallsLine::comment, ""},
      {"DL1 ABC", KnownCallsLine::skipped, ""},
      {"DL1ABC,OK", KnownCallsLine::skipped, ""},
      {"DL?ABC", KnownCallsLine::skipped, ""},
      {"DL1-ABC", KnownCallsLine::skipped, ""},
      {std::string("DL1\0ABC", 7), KnownCallsLine::skipped, ""},
      {"DL1\xC3\x84"
       "BC",
       KnownCallsLine::skipped, ""},
  };
  for (const Case& c : cases) {
    std::string call;
    KnownCallsLine kind = readKnownCallsLine(c.line, call);
    EXPECT_EQ(kind, c.kind) << '"' << c.line << '"';
    if (kind == KnownCallsLine::call) {
      EXPECT_EQ(call, c.call) << '"' << c.line << '"';
    }
  }
}

class KnownCallsFileTest : public testing::ProgramTest {};

TEST_F(KnownCallsFileTest, CallsAreSortedOnceEachWithCommentsAndLineEndsOfEitherKind) {
  writeFile("MASTER.SCP", "# known calls\r\nok1xyz\r\nDL1ABC\nDL1ABC\r\n\r\nK1AB\nOH2/DL1ABC\n");
  KnownCalls known;
  KnownCallsRead read = readKnownCalls("MASTER.SCP", known);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(read.skipped, 1u);  // the empty line
  std::vector<std::string> calls;
  for (const ShownCall& shown : known.calls) calls.push_back(textOf(shown));
  // Kept as the grid shows them: their first 8 characters.
  EXPECT_EQ(calls, (std::vector<std::string>{"DL1ABC", "K1AB", "OH2/DL1A", "OK1XYZ"}));
}

TEST_F(KnownCallsFileTest, NameDiffersInCaseAlone) {
  writeFile("master.scp", "DL1ABC\n");
  KnownCalls known;
  EXPECT_EQ(readKnownCalls("MASTER.SCP", known).error, 0);
  EXPECT_EQ(known.count(), 1u);
}

TEST_F(KnownCallsFileTest, NoFileLeavesNoCalls) {
  KnownCalls known = knownOf({"DL1ABC"});
  KnownCallsRead read = readKnownCalls("MASTER.SCP", known);
  EXPECT_EQ(read.error, ENOENT);
  EXPECT_FALSE(read.opened);
  EXPECT_EQ(known.count(), 0u);
  EXPECT_TRUE(knownMatches(known, DupeTable{}, "DL").empty());
}

TEST_F(KnownCallsFileTest, DamagedFileKeepsItsCallsAndCountsTheRest) {
  std::string content;
  for (int i = 0; i < 256; ++i) content += static_cast<char>(i);  // every byte once
  content += "\nK1AB\n";
  content += std::string(100000, 'A') + "\n";  // a line far too long
  content += "W1AW\r\n";
  content += std::string("\xFF\xFE\x00\x01", 4) + "\n";
  writeFile("MASTER.SCP", content);
  KnownCalls known;
  KnownCallsRead read = readKnownCalls("MASTER.SCP", known);
  EXPECT_EQ(read.error, 0);
  std::vector<std::string> calls;
  for (const ShownCall& shown : known.calls) calls.push_back(textOf(shown));
  EXPECT_EQ(calls, (std::vector<std::string>{"K1AB", "W1AW"}));
  // The binary run makes three lines (its LF, its lone CR and the LF after
  // it); the long line and the last binary one make five.
  EXPECT_EQ(read.skipped, 5u);
}

TEST_F(KnownCallsFileTest, TwoHundredThousandLinesAreRead) {
  std::string content;
  for (int i = 0; i < 200000; ++i)
    content.append(i % 10 == 9 ? "#Q" : "Q").append(std::to_string(i)).append("X\r\n");
  ASSERT_LT(content.size(), kKnownCallsMostBytes);
  writeFile("MASTER.SCP", content);
  KnownCalls known;
  KnownCallsRead read = readKnownCalls("MASTER.SCP", known);
  EXPECT_EQ(read.error, 0);
  EXPECT_EQ(read.skipped, 0u);
  EXPECT_EQ(known.count(), 180000u);
  EXPECT_EQ(knownMatches(known, DupeTable{}, "Q19998X"), std::vector<std::string>{"Q19998X"});
  EXPECT_TRUE(knownMatches(known, DupeTable{}, "Q19999X").empty());  // a comment
}

TEST_F(KnownCallsFileTest, FileOverItsLimitIsRefusedWhole) {
  writeFile("MASTER.SCP", "K1AB\n" + std::string(kKnownCallsMostBytes, '#'));
  KnownCalls known;
  KnownCallsRead read = readKnownCalls("MASTER.SCP", known);
  EXPECT_EQ(read.error, EFBIG);
  EXPECT_EQ(known.count(), 0u);
}

// Calls of every shape the index meets: short and long, portable, repeated
// characters and pairs, digits in odd places.
std::vector<std::string> generatedCalls(std::size_t count, unsigned seed) {
  const char* prefixes[] = {"DL", "OK", "K", "W", "UA9", "JA1", "VE3", "9A", "S5", "2E0", "ZZ"};
  auto next = [&seed] { return seed = seed * 1103515245 + 12345, (seed >> 16) & 0x7fff; };
  std::set<std::string> calls;
  while (calls.size() < count) {
    std::string call = prefixes[next() % 11];
    call += static_cast<char>('0' + next() % 10);
    int letters = 1 + static_cast<int>(next() % 4);
    for (int i = 0; i < letters; ++i) call += static_cast<char>('A' + next() % 6);
    if (next() % 8 == 0) call = "OH" + std::to_string(next() % 10) + "/" + call;
    if (next() % 16 == 0) call += "/P";
    calls.insert(call.substr(0, 12));
  }
  return {calls.begin(), calls.end()};
}

// What the grid must show, found by looking at every call.
std::vector<std::string> bruteForce(const std::vector<std::string>& calls, const DupeTable& logged,
                                    std::string_view typed) {
  std::set<std::string> shown, loggedShown;
  for (const DupeEntry& entry : logged.entries)
    loggedShown.insert(std::string(entry.key().substr(0, 8)));
  std::vector<std::string> result;
  for (const std::string& call : calls) shown.insert(call.substr(0, 8));
  if (typed.size() < 2) return result;
  for (const std::string& call : shown) {
    std::string key = call + std::string(8 - call.size(), ' ');
    if (findPattern(call, typed) == std::string::npos || loggedShown.count(key)) continue;
    if (result.size() < kPartialCells) result.push_back(call);
  }
  return result;
}

TEST(KnownCallsIndexTest, IndexFindsWhatAScanOfEveryCallFinds) {
  const std::vector<std::string> calls = generatedCalls(3000, 7);
  const KnownCalls known = knownOf(calls);
  DupeTable logged;
  for (std::size_t i = 0; i < calls.size(); i += 7) dupeLookupInsert(logged, calls[i], 1);

  std::vector<std::string> patterns = {
      "DL", "DL1", "L1", "AAAA", "A?A", "??", "?", "D?", "?1?A", "OH?/", "/P", "P/", "ZZ",
      "ZZZZZZZZ", "1?", "??????????", "QX", "9A?B", "E0?", "2E0???C", "OH1/DL1", "DL1AB", "K?C",
      "BBBBBBBB", "Q", "JA11A", "?????A", "A??", "/", "W0AAAAAB", "W0AAAAABC",
      // No pair side by side or one apart; letters that share a bit with
      // '/' or a digit in the calls' character signatures ("\?" keeps "??/"
      // from reading as a trigraph).
      "D??1", "A???B", "Z??2", "V?\?/", "2??E", "O??\?/P"};
  // And pieces of the calls themselves, some with a character made a '?'.
  for (std::size_t i = 0; i < calls.size(); i += 97) {
    std::string piece = calls[i].substr(i % 3, 2 + i % 5);
    if (i % 2) piece[i % piece.size()] = '?';
    patterns.push_back(piece);
  }
  for (const std::string& typed : patterns) {
    EXPECT_EQ(knownMatches(known, DupeTable{}, typed), bruteForce(calls, DupeTable{}, typed))
        << typed;
    EXPECT_EQ(knownMatches(known, logged, typed), bruteForce(calls, logged, typed))
        << typed << " with calls logged";
  }
}

TEST(KnownCallsIndexTest, KnownMatchesFollowTheLoggedOnesUpToThirtyCells) {
  const KnownCalls known = knownOf(generatedCalls(400, 3));
  DupeTable logged;
  dupeLookupInsert(logged, "DL9ZZZ", 2);
  dupeLookupInsert(logged, "DL0AAA", 2);  // a known call too
  std::optional<PartialMatches> found = findPartialMatches(logged, "DL", 2);
  ASSERT_TRUE(found);
  addKnownMatches(known, logged, "DL", *found);
  ASSERT_EQ(found->cellCount, kPartialCells);
  std::vector<std::string> cells = cellTexts(*found);
  EXPECT_EQ(cells[0], "DL0AAA");
  EXPECT_EQ(cells[1], "DL9ZZZ");
  EXPECT_FALSE(found->cells[1].known);
  EXPECT_TRUE(found->cells[2].known);
  EXPECT_EQ(std::count(cells.begin(), cells.end(), "DL0AAA"), 1);
  EXPECT_TRUE(std::is_sorted(cells.begin() + 2, cells.end()));
}

TEST(KnownCallsIndexTest, SixtyThousandCallsFitInThreeMegabytes) {
  const KnownCalls known = knownOf(generatedCalls(60000, 11));
  EXPECT_LT(known.bytes(), std::size_t{3} << 20);
}

}  // namespace
}  // namespace kori::scoring
