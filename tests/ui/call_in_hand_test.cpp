// SPDX-License-Identifier: GPL-3.0-or-later
// The entity and points of the call being typed, under the DXCC and Pts
// headings of the entry line.
#include "ui/call_in_hand.h"

#include <string>

#include "console/console.h"
#include "platform/keys.h"
#include "scoring/score.h"
#include "ui/entry_fixture.h"

namespace kori::ui {
namespace {

namespace keys = platform::keys;

constexpr std::uint8_t kCyanOnBlue = 0x13, kYellowOnBlue = 0x1E, kYellowOnRed = 0x4E;
constexpr int kRow = 23;

class CallInHandTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    // DL and OH in Europe, the call areas on lines 4..27, W elsewhere.
    std::string list = "1 DL,DA,\n1 OH,\n2 JA,\n";
    for (int line = 4; line <= 27; ++line) list += "1 R" + std::to_string(line) + ",\n";
    writeFile("DXCC.lst", list + "4 W,K,\n4 LAST,\n");
    scoring::loadEntityTable(scoring::entityTable);
    scoring::resetScoring();
    scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, "DL1AAA");
    state.currentTour = state.previousTour = 1;
  }
  // A QSO of the running contest, as the log counts it.
  static void worked(std::string call, std::uint8_t tour) {
    call.resize(12, ' ');
    scoring::dupeLookupInsert(scoring::liveScore.dupes, call, tour);
    scoring::scoreQso(scoring::liveScore, scoring::entityTable, scoring::ownStation, call, tour);
  }
  static std::string entityCells() { return console::rowText(kRow, 40, 43); }
  static std::string pointsCells() { return console::rowText(kRow, 45, 46); }
  static std::uint8_t entityColour() { return console::attributeAt(40, kRow); }
};

TEST_F(CallInHandTest, ShowsTheEntityAndPointsOfEachCallAsItIsTyped) {
  worked("OH2BH", 1);
  const struct {
    const char* typed;
    const char* entity;
    const char* points;
    std::uint8_t colour;
  } cases[] = {
      {"D", "    ", "  ", kCyanOnBlue},       // no prefix yet
      {"DL", "DL  ", " 1", kYellowOnBlue},    // a prefix-list call, a new multiplier
      {"OH1", "OH  ", " 2", kCyanOnBlue},     // its entity counted in this tour
      {"UA9X", "R22 ", " 2", kYellowOnBlue},  // a call area
      {"K1AB", "W   ", " 3", kYellowOnBlue},
      {"XX1A", "    ", "  ", kCyanOnBlue},  // no entity: blank
  };
  for (const auto& c : cases) {
    run({K('\x1b')});
    runText(c.typed);
    EXPECT_EQ(entityCells(), c.entity) << c.typed;
    EXPECT_EQ(pointsCells(), c.points) << c.typed;
    EXPECT_EQ(console::attributeAt(45, kRow), kCyanOnBlue) << c.typed;
    if (c.entity[0] != ' ') {
      EXPECT_EQ(entityColour(), c.colour) << c.typed;
    }
    // The marker's cells around the points stay blank.
    EXPECT_EQ(console::rowText(kRow, 44, 44), " ");
    EXPECT_EQ(console::rowText(kRow, 47, 49), "   ");
  }
}

TEST_F(CallInHandTest, FollowsEachKeyAndClearsWithTheField) {
  runText("W");
  EXPECT_EQ(entityCells(), "W   ");
  runText("\b");
  EXPECT_EQ(entityCells(), "    ");
  EXPECT_EQ(pointsCells(), "  ");
  runText("XX1A");
  EXPECT_EQ(entityCells(), "    ");
  press({K::ext(keys::kHome), K::ext(keys::kDel), K::ext(keys::kDel)});
  runText("JA");  // JA1A
  EXPECT_EQ(entityCells(), "JA  ");
  EXPECT_EQ(pointsCells(), " 3");
  run({K('\x1b')});
  EXPECT_EQ(entityCells(), "    ");
  EXPECT_EQ(pointsCells(), "  ");
  runText("JA1A");
  clearEntry();  // the next cycle, after a commit or Alt+W
  EXPECT_EQ(console::rowText(kRow, 40, 49), std::string(10, ' '));
}

TEST_F(CallInHandTest, TheDupeMarkerCoversThePointsAndKeepsItsPlace) {
  worked("JA1AA", 1);
  runText("JA1AA");
  EXPECT_EQ(console::rowText(kRow, 44, 49), " DUPE ");
  EXPECT_EQ(console::attributeAt(45, kRow), kYellowOnRed);
  EXPECT_EQ(console::attributeAt(44, kRow), kYellowOnRed);
  EXPECT_EQ(entityCells(), "JA  ");
  EXPECT_EQ(entityColour(), kCyanOnBlue);
  runText("\b");  // JA1A: no dupe
  EXPECT_EQ(console::rowText(kRow, 44, 49), "  3   ");
  EXPECT_EQ(console::attributeAt(44, kRow), 0x11);
}

TEST_F(CallInHandTest, ANewTourMakesTheEntityANewMultiplierAgain) {
  worked("DL2BBB", 1);
  startClockAt(18, 9, 58);
  runText("DL3");
  EXPECT_EQ(entityColour(), kCyanOnBlue);
  fake.setIdleUntil(fake.nowMicros() + 3000000);
  EXPECT_THROW(dispatchKey(), platform::ScriptExhausted);
  ASSERT_EQ(state.currentTour, 2);
  EXPECT_EQ(entityCells(), "DL  ");
  EXPECT_EQ(entityColour(), kYellowOnBlue);
}

}  // namespace
}  // namespace kori::ui
