// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/entity_table.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "support/program_fixture.h"

namespace kori::scoring {
namespace {

// Lines 4..27 are the call areas, each named "Nnn" after its line number.
std::string callAreaLines() {
  std::string text;
  for (int line = 4; line <= 27; ++line) {
    char continent = (line >= 20 && line != 21 && line != 22) ? '2' : '1';
    text += std::string(1, continent) + " N" + std::to_string(line) + ",\n";
  }
  return text;
}

// Prefix list positions 56..58 hold "ZT,", 59..61 "ZU,": the comma of ZU
// falls outside the 60 characters that are searched.
std::string windowLine() {
  std::string list = "ZS,";
  for (int i = 0; i < 13; ++i) list += "Q9X,";
  return "3 " + list + "ZT,ZU,";
}

std::string fixtureList(const std::string& newline) {
  std::string text = "1 DL,DA," + newline +      // 1
                     "2 JA,JH,JR" + newline +    // 2: no comma after JR
                     "4 W,AB, N,AA," + newline;  // 3: the space ends the list
  for (char c : callAreaLines()) text += c == '\n' ? newline : std::string(1, c);
  text += "1 CR," + newline +           // 28: the line before the UR line
          "1 UR,UT,U5," + newline +     // 29
          windowLine() + newline +      // 30
          "6 VK9X,KH6ABC," + newline +  // 31: a prefix counts by 4 characters
          "6 VK,KH6," + newline +       // 32
          "1 OH,,OJ," + newline +       // 33: a second comma ends the list
          "1 R1FJ," + newline +         // 34
          "1 R1," + newline +           // 35
          "5 PY" + newline +            // 36: no comma, never matches
          "4 ZZLAST," + newline;        // 37: the last line
  return text;
}

constexpr std::uint16_t kFixtureLines = 37;

// A logged callsign as the log pads it.
std::string logged(std::string call) {
  call.resize(12, ' ');
  return call;
}

class EntityTableTest : public testing::ProgramTest {
 protected:
  void load(const std::string& content) {
    writeFile("DXCC.lst", content);
    EXPECT_EQ(loadEntityTable(table), EntityListStatus::read);
  }
  std::uint16_t own(const std::string& call) const { return resolveOwnStation(table, call).entity; }
  std::uint16_t resolveEntity(const std::string& call) const {
    return scoring::resolveEntity(table, call);
  }
  ShortString<4> entityShortName(std::uint16_t line) const {
    return scoring::entityShortName(table, line);
  }
  char entityContinent(std::uint16_t line) const { return scoring::entityContinent(table, line); }

  EntityTable table;
};

struct CallCase {
  const char* call;
  std::uint16_t asLogged;
  std::uint16_t asOwn;
};

TEST_F(EntityTableTest, CallsignsResolveToTheirLines) {
  load(fixtureList("\n"));
  ASSERT_EQ(table.count, kFixtureLines);
  const CallCase cases[] = {
      // District 0.
      {"UA0OAA", 24, 24},
      {"RA0PB", 24, 24},
      {"UA0QA", 25, 25},
      {"RZ0RA", 25, 25},
      {"UA0WA", 26, 26},
      {"UA0YA", 27, 27},
      {"UA0AAA", 20, 20},
      {"UA0", 20, 20},
      // District 1 and the UA1NA exception.
      {"RA1NA", 5, 5},
      {"UA1NB", 5, 5},
      {"UA1N", 5, 5},
      {"UA1NA", 4, 4},
      {"UA1NAB", 4, 4},
      {"UA1AA", 4, 4},
      {"UA1", 4, 4},
      // Districts 2, 3, 5, 7 and 8 take any letter.
      {"UA2FA", 6, 6},
      {"RA3ABC", 4, 4},
      {"UA3ABC", 4, 4},
      {"UA5AA", 4, 4},
      {"UA7AA", 20, 20},
      {"RA8Z", 20, 20},
      // District 4.
      {"UA4PA", 7, 7},
      {"UA4QA", 7, 7},
      {"UA4RA", 7, 7},
      {"UA4SA", 8, 8},
      {"UA4TA", 8, 8},
      {"UA4UA", 9, 9},
      {"UA4WA", 10, 10},
      {"UA4YA", 11, 11},
      {"UA4ZA", 11, 11},
      {"UA4AA", 4, 4},
      {"UA4", 4, 4},
      // District 6.
      {"UA6EA", 12, 12},
      {"UA6IA", 13, 13},
      {"UA6JA", 14, 14},
      {"UA6PA", 15, 15},
      {"UA6RA", 15, 15},
      {"UA6QA", 16, 16},
      {"UA6WA", 17, 17},
      {"UA6XA", 18, 18},
      {"UA6YA", 19, 19},
      {"UA6ZA", 19, 19},
      {"UA6AA", 4, 4},
      // District 9.
      {"UA9WA", 21, 21},
      {"UA9XYZ", 22, 22},
      {"UA9ZA", 23, 23},
      {"UA9AA", 20, 20},
      // The last digit decides.
      {"UA3A/9", 20, 20},
      {"UA9W/3", 4, 4},
      {"R9X1N", 5, 5},
      // Which U callsigns use the call areas: U0..UI, the own call with U5 too.
      {"U9A", 20, 20},
      {"UI8A", 20, 20},
      {"U5AA", 29, 4},
      {"UJ8A", 0, 0},
      // R1 goes to the prefix search; no digit gives no entity.
      {"R1FJ", 34, 34},
      {"R1ABC", 35, 35},
      {"RZZZ", 0, 0},
      {"UA", 0, 0},
      // The UR line's 'J' adjustment looks at the found line, not the callsign.
      {"UR5JAB", 28, 28},
      {"UR5AB", 29, 29},
      {"UT5JAB", 28, 28},
      {"DL1JAB", 1, 1},
      // Prefix lists: missing final comma, space after a comma, 60-character
      // window, 4-character prefixes, a double comma, a line without comma.
      {"JH1ABC", 2, 2},
      {"JR1ABC", 0, 0},
      {"AB1ABC", 3, 3},
      {"W1AW", 3, 3},
      {"N1ABC", 0, 0},
      {"AA1A", 0, 0},
      {"ZS6A", 30, 30},
      {"ZT1A", 30, 30},
      {"ZU1A", 0, 0},
      {"VK9XA", 31, 31},
      {"VK2A", 32, 32},
      {"KH6AZ", 31, 31},
      {"KH6B", 32, 32},
      {"OH2A", 33, 33},
      {"OJ0A", 0, 0},
      {"PY1A", 0, 0},
      // The last line matches a logged callsign but is refused as own entity.
      {"ZZLAST", 37, 0},
  };
  for (const CallCase& c : cases) {
    EXPECT_EQ(resolveEntity(logged(c.call)), c.asLogged) << "logged " << c.call;
    EXPECT_EQ(own(c.call), c.asOwn) << "own " << c.call;
  }
}

TEST_F(EntityTableTest, OwnEntitySetsContinentAndShortName) {
  load(fixtureList("\n"));
  OwnStation station = resolveOwnStation(table, "UA9XYZ");
  EXPECT_EQ(station.entity, 22);
  EXPECT_EQ(station.continent, '1');
  EXPECT_EQ(station.shortName, "N22 ");
  station = resolveOwnStation(table, "JA1ABC");
  EXPECT_EQ(station.continent, '2');
  EXPECT_EQ(station.shortName, "JA  ");
  station = resolveOwnStation(table, "ZZLAST");
  EXPECT_EQ(station.entity, 0);
  EXPECT_EQ(station.continent, '1');
  EXPECT_EQ(station.shortName, "    ");
}

TEST_F(EntityTableTest, OwnCallAreaLineMustLieBelowTheLinesRead) {
  load("1 DL,\n1 OH,\n1 SM,\n1 UA,\n1 LAST,\n");
  EXPECT_EQ(own("UA3ABC"), 4);
  EXPECT_EQ(own("U5AA"), 4);
  EXPECT_EQ(own("UA2AA"), 0);  // line 6 is past the five lines read
  EXPECT_EQ(resolveEntity(logged("UA2AA")), 6);
}

TEST_F(EntityTableTest, UrOnTheFirstLineKeepsTheLine) {
  load("1 UR,\n1 OTHER,\n");
  EXPECT_EQ(resolveEntity(logged("UR5JAB")), 1);
  EXPECT_EQ(own("UR5JAB"), 1);
}

TEST_F(EntityTableTest, ShortNamesAndContinents) {
  load(fixtureList("\n"));
  const struct {
    std::uint16_t line;
    const char* name;
    char continent;
  } cases[] = {
      {1, "DL  ", '1'},  {2, "JA  ", '2'}, {20, "N20 ", '2'}, {31, "VK9X", '6'},
      {36, "    ", '5'}, {0, "    ", 0},   {38, "    ", 0},   {500, "    ", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(entityShortName(c.line), c.name) << "line " << c.line;
    EXPECT_EQ(entityContinent(c.line), c.continent) << "line " << c.line;
  }
  load("1 KH6ABC,\n1 ,DL,\n2 XY\n");
  EXPECT_EQ(entityShortName(1), "KH6A");
  EXPECT_EQ(entityShortName(2), "    ");
  EXPECT_EQ(entityShortName(3), "    ");
}

TEST_F(EntityTableTest, CrLfAndLfFilesReadAlike) {
  load(fixtureList("\r\n"));
  EntityTable crlf = table;
  load(fixtureList("\n"));
  EXPECT_EQ(table.count, crlf.count);
  for (std::size_t i = 0; i < kEntityLines; ++i)
    EXPECT_EQ(crlf.lines[i], table.lines[i]) << "line " << i + 1;
  EXPECT_EQ(table.lines[0], "1 DL,DA,");
}

TEST_F(EntityTableTest, LongLinesAreCutAndLinesAfterFiveHundredIgnored) {
  std::string content = "1 " + std::string(100, 'X') + "\n\n";
  for (int i = 3; i <= 510; ++i)
    content += "1 L" + std::string(i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string(i) + ",\n";
  load(content);
  EXPECT_EQ(table.count, 500);
  EXPECT_EQ(table.lines[0].size(), 80u);
  EXPECT_TRUE(table.lines[1].empty());  // a blank line still counts
  EXPECT_EQ(table.lines[499], "1 L500,");
  EXPECT_EQ(resolveEntity(logged("L500")), 500);
  EXPECT_EQ(resolveEntity(logged("L501")), 0);
}

TEST_F(EntityTableTest, MissingFileLeavesAnEmptyTableWhereCallAreasStillResolve) {
  load(fixtureList("\n"));
  std::filesystem::remove("DXCC.lst");
  EXPECT_EQ(loadEntityTable(table), EntityListStatus::notFound);
  EXPECT_EQ(table.count, 0);
  EXPECT_TRUE(table.lines[0].empty());
  // Call areas still resolve, to empty lines.
  EXPECT_EQ(resolveEntity(logged("UA3ABC")), 4);
  EXPECT_EQ(entityContinent(4), 0);
  EXPECT_EQ(resolveEntity(logged("DL1ABC")), 0);
  EXPECT_EQ(own("UA3ABC"), 0);
}

TEST_F(EntityTableTest, ReadingAListAtAPathTellsAMissingOneFromAReadError) {
  bool opened = true;
  EXPECT_EQ(readEntityTable("elsewhere/DXCC.lst", table, &opened), ENOENT);
  EXPECT_FALSE(opened);
  writeFile("other.lst", "1 DL,\n");
  EXPECT_EQ(readEntityTable("other.lst", table, &opened), 0);
  EXPECT_EQ(table.count, 1);
}

}  // namespace
}  // namespace kori::scoring
