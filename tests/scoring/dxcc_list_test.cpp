// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the shipped entity list against what the resolution rules rely on.
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "scoring/entity_table.h"
#include "support/program_fixture.h"

namespace kori::scoring {
namespace {

class ShippedEntityListTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    std::ifstream shipped(dataPath("DXCC.lst"), std::ios::binary);
    ASSERT_TRUE(shipped) << dataPath("DXCC.lst");
    std::string content{std::istreambuf_iterator<char>(shipped), std::istreambuf_iterator<char>()};
    writeFile("DXCC.lst", content);
    ASSERT_EQ(loadEntityTable(entityTable), EntityListStatus::read);
    count = entityTable.count;
  }
  static std::string line(std::uint16_t n) { return entityTable.lines[n - 1].str(); }
  static char entityContinent(std::uint16_t n) { return scoring::entityContinent(entityTable, n); }
  static std::string nameOf(std::uint16_t n) {
    std::string name = entityShortName(entityTable, n).str();
    return name.substr(0, name.find_last_not_of(' ') + 1);
  }
  // The prefixes the search examines on a line.
  static std::vector<std::string> prefixesOf(std::uint16_t n) {
    std::string list = line(n).substr(2);
    std::vector<std::string> prefixes;
    for (std::size_t start = 0, comma; (comma = list.find(',', start)) != std::string::npos;
         start = comma + 1)
      prefixes.push_back(list.substr(start, comma - start));
    return prefixes;
  }
  static std::uint16_t logged(std::string call) {
    call.resize(12, ' ');
    return resolveEntity(entityTable, call);
  }

  std::uint16_t count = 0;
};

TEST_F(ShippedEntityListTest, EveryLineIsAContinentAndACommaTerminatedList) {
  ASSERT_GT(count, 300);
  ASSERT_LT(count, kEntityLines);
  std::set<std::string> seen;
  for (std::uint16_t n = 1; n <= count; ++n) {
    std::string text = line(n);
    ASSERT_GE(text.size(), 4u) << "line " << n;
    EXPECT_NE(std::string("1234567").find(text[0]), std::string::npos) << "line " << n;
    EXPECT_EQ(text[1], ' ') << "line " << n;
    // Only line characters 3..62 are searched: the last comma must lie within.
    EXPECT_LE(text.size(), 62u) << "line " << n;
    EXPECT_EQ(text.back(), ',') << "line " << n;
    for (const std::string& prefix : prefixesOf(n)) {
      EXPECT_FALSE(prefix.empty()) << "line " << n;
      EXPECT_LE(prefix.size(), 4u) << "line " << n;
      EXPECT_EQ(prefix.find(' '), std::string::npos) << "line " << n;
      EXPECT_TRUE(seen.insert(prefix).second) << prefix << " twice, line " << n;
    }
  }
}

TEST_F(ShippedEntityListTest, CallAreaLinesHoldTheirRegions) {
  const struct {
    std::uint16_t line;
    const char* name;
    char continent;
  } regions[] = {
      {4, "UA", '1'},     // European Russia
      {5, "UA1N", '1'},   // Karelia
      {6, "UA2", '1'},    // Kaliningrad
      {7, "UA4P", '1'},   // Tatarstan
      {8, "UA4S", '1'},   // Mari El
      {9, "UA4U", '1'},   // Mordovia
      {10, "UA4W", '1'},  // Udmurtia
      {11, "UA4Y", '1'},  // Chuvashia
      {12, "UA6E", '1'},  // Karachay-Cherkessia
      {13, "UA6I", '1'},  // Kalmykia
      {14, "UA6J", '1'},  // North Ossetia
      {15, "UA6P", '1'},  // Chechnya
      {16, "UA6Q", '1'},  // Ingushetia
      {17, "UA6W", '1'},  // Dagestan
      {18, "UA6X", '1'},  // Kabardino-Balkaria
      {19, "UA6Y", '1'},  // Adygea
      {20, "UA9", '2'},   // Asiatic Russia
      {21, "UA9W", '1'},  // Bashkortostan
      {22, "UA9X", '1'},  // Komi
      {23, "UA9Z", '2'},  // Altai Republic
      {24, "UA0O", '2'},  // Buryatia
      {25, "UA0Q", '2'},  // Yakutia
      {26, "UA0W", '2'},  // Khakassia
      {27, "UA0Y", '2'},  // Tuva
  };
  for (const auto& region : regions) {
    EXPECT_EQ(nameOf(region.line), region.name) << "line " << region.line;
    EXPECT_EQ(entityContinent(region.line), region.continent) << "line " << region.line;
  }
}

TEST_F(ShippedEntityListTest, CrimeaStandsRightBeforeTheUrLine) {
  std::uint16_t urLine = 0;
  for (std::uint16_t n = 1; n <= count; ++n)
    if (line(n).substr(2, 2) == "UR") {
      EXPECT_EQ(urLine, 0) << "a second UR line " << n;
      urLine = n;
    }
  ASSERT_GT(urLine, 1);
  EXPECT_EQ(nameOf(urLine - 1), "UU");
  EXPECT_EQ(logged("UR5JAB"), urLine - 1);
  EXPECT_EQ(logged("UT7JA"), urLine - 1);
  EXPECT_EQ(logged("UR5ABC"), urLine);
}

// Each prefix, taken as the start of a callsign that reaches the prefix
// search, finds its own line: no earlier line hides it.
TEST_F(ShippedEntityListTest, NoEarlierLineHidesALaterPrefix) {
  for (std::uint16_t n = 1; n <= count; ++n) {
    for (const std::string& prefix : prefixesOf(n)) {
      std::string call = prefix + "1AA";
      bool callArea = (call[0] == 'R' && call[1] != '1') ||
                      (call[0] == 'U' && call[1] >= '0' && call[1] <= 'I' && call[1] != '5');
      if (callArea) {
        EXPECT_TRUE(n >= 4 && n <= 27) << prefix << " can never be found, line " << n;
        continue;
      }
      EXPECT_EQ(logged(call), n) << prefix << " on line " << n << " is hidden by line "
                                 << logged(call);
    }
  }
}

TEST_F(ShippedEntityListTest, SampleCallsResolveToTheirEntities) {
  const struct {
    const char* call;
    const char* name;
    char continent;
  } samples[] = {
      // Former USSR.
      {"RA2FA", "UA2", '1'},
      {"UA9AA", "UA9", '2'},
      {"UA9XYZ", "UA9X", '1'},
      {"RA0QA", "UA0Q", '2'},
      {"R1FJ", "R1FJ", '1'},
      {"R1ANC", "CE9", '7'},
      {"R1ABC", "UA", '1'},
      {"UR5JAB", "UU", '1'},
      {"UR5ABC", "UR", '1'},
      {"EM5HQ", "UR", '1'},
      {"U5AA", "UR", '1'},
      {"4K6FO", "4J", '2'},
      {"UN7AB", "UN", '2'},
      {"UK8AR", "UK", '2'},
      {"4L4FN", "4L", '2'},
      {"EK6LP", "EK", '2'},
      {"ER1A", "ER", '1'},
      {"ES5Q", "ES", '1'},
      {"EW1A", "EU", '1'},
      {"EX8M", "EX", '2'},
      {"EY8MM", "EY", '2'},
      {"EZ8CQ", "EZ", '2'},
      {"LY2A", "LY", '1'},
      {"YL2KL", "YL", '1'},
      // Europe.
      {"DL1ABC", "DL", '1'},
      {"G4ABC", "G", '1'},
      {"M0ABC", "G", '1'},
      {"2E0ABC", "G", '1'},
      {"GM3POI", "GM", '1'},
      {"MW0ABC", "GW", '1'},
      {"F5ABC", "F", '1'},
      {"TK5A", "TK", '1'},
      {"EA5XX", "EA", '1'},
      {"EA6SX", "EA6", '1'},
      {"CU2A", "CU", '1'},
      {"CT1ABC", "CT", '1'},
      {"OH2BH", "OH", '1'},
      {"OH0X", "OH0", '1'},
      {"OJ0B", "OJ0", '1'},
      {"HB0A", "HB0", '1'},
      {"HB9ABC", "HB", '1'},
      {"IS0ABC", "IS0", '1'},
      {"I2ABC", "I", '1'},
      {"SV9ABC", "SV9", '1'},
      {"J45X", "SV5", '1'},
      {"SV1ABC", "SV", '1'},
      {"LA1A", "LA", '1'},
      {"JW5X", "JW", '1'},
      {"4U1ITU", "4U1I", '1'},
      {"4U1VIC", "OE", '1'},
      {"SM5A", "SM", '1'},
      // Africa.
      {"EA8AH", "EA8", '3'},
      {"CT3KN", "CT3", '3'},
      {"3DA0RU", "3DA", '3'},
      {"FT5WQ", "FT5W", '3'},
      {"FR5DX", "FR", '3'},
      {"ZS8M", "ZS8", '3'},
      {"ZS6ABC", "ZS", '3'},
      {"SU1A", "SU", '3'},
      {"3Y0J", "3Y/B", '3'},
      {"VQ9LA", "VQ9", '3'},
      {"7X2A", "7X", '3'},
      {"VK0EK", "VK", '6'},
      // Asia.
      {"JA1ABC", "JA", '2'},
      {"7J1ADJ", "JA", '2'},
      {"JD1BMM", "JD1", '2'},
      {"JT1A", "JT", '2'},
      {"HL1A", "HL", '2'},
      {"BY1AA", "BY", '2'},
      {"BA4A", "BY", '2'},
      {"BV2A", "BV", '2'},
      {"BV9P", "BV9P", '2'},
      {"VR2XX", "VR2", '2'},
      {"9M2AX", "9M2", '2'},
      {"9M0A", "1S", '2'},
      {"VU2ABC", "VU", '2'},
      {"VU4A", "VU4", '2'},
      {"5B4A", "5B", '2'},
      {"ZC4A", "ZC4", '2'},
      {"TA1A", "TA", '2'},
      {"4X1A", "4X", '2'},
      {"A61A", "A6", '2'},
      // Oceania.
      {"KH6ABC", "KH6", '6'},
      {"AH7A", "KH6", '6'},
      {"KH7KA", "KH7K", '6'},
      {"KH8SI", "KH8S", '6'},
      {"KH2A", "KH2", '6'},
      {"3D2AG", "3D2", '6'},
      {"9M6XRO", "9M6", '6'},
      {"CE0YHF", "CE0Y", '6'},
      {"DU1A", "DU", '6'},
      {"VK9XX", "VK9X", '6'},
      {"VK2ABC", "VK", '6'},
      {"ZL7A", "ZL7", '6'},
      {"ZL1ABC", "ZL", '6'},
      {"YB0A", "YB", '6'},
      {"T32A", "T32", '6'},
      // North America.
      {"KL7AA", "KL7", '4'},
      {"AL7X", "KL7", '4'},
      {"VP2EAA", "VP2E", '4'},
      {"KP4AA", "KP4", '4'},
      {"KP2A", "KP2", '4'},
      {"KG4AA", "KG4", '4'},
      {"K1ABC", "K", '4'},
      {"W1AW", "K", '4'},
      {"N2IC", "K", '4'},
      {"AA1A", "K", '4'},
      {"VE3ABC", "VE", '4'},
      {"VY2ZM", "VE", '4'},
      {"CY0A", "CY0", '4'},
      {"XE1ABC", "XE", '4'},
      {"XF4A", "XF4", '4'},
      {"TI9A", "TI9", '4'},
      {"TI2ABC", "TI", '4'},
      {"HK0A", "HK0", '4'},
      {"4U1UN", "4U1U", '4'},
      {"OX3A", "OX", '4'},
      {"PJ7A", "PJ7", '4'},
      // South America and Antarctica.
      {"CE3AA", "CE", '5'},
      {"CE0ZA", "CE0Z", '5'},
      {"HK3A", "HK", '5'},
      {"PY0FF", "PY0F", '5'},
      {"PY2AA", "PY", '5'},
      {"LU1ABC", "LU", '5'},
      {"L21A", "LU", '5'},
      {"VP8LP", "VP8", '5'},
      {"PJ2A", "PJ2", '5'},
      {"9Y4A", "9Y", '5'},
      {"KC4AAA", "CE9", '7'},
      {"8J1RL", "CE9", '7'},
      {"3Y0X", "3Y/P", '7'},
  };
  for (const auto& sample : samples) {
    std::uint16_t entity = logged(sample.call);
    EXPECT_EQ(nameOf(entity), sample.name) << sample.call;
    EXPECT_EQ(entityContinent(entity), sample.continent) << sample.call;
  }
}

TEST_F(ShippedEntityListTest, OwnCallsAreAcceptedAcrossTheList) {
  const struct {
    const char* call;
    const char* name;
  } owners[] = {
      {"UA3ABC", "UA"}, {"U5AA", "UA"},   {"UR5JAB", "UU"},  {"DL1ABC", "DL"},
      {"K1ABC", "K"},   {"JA1ABC", "JA"}, {"RA9WA", "UA9W"},
  };
  for (const auto& owner : owners) {
    OwnStation station = resolveOwnStation(entityTable, owner.call);
    EXPECT_NE(station.entity, 0) << owner.call;
    EXPECT_EQ(nameOf(station.entity), owner.name) << owner.call;
  }
}

}  // namespace
}  // namespace kori::scoring
