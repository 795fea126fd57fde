// SPDX-License-Identifier: GPL-3.0-or-later
// One QSO entry cycle: a commit asked for during a send is carried out once
// the send ends, and only while both fields still hold text.
#include "app/main_loop.h"

#include <string>
#include <vector>

#include "console/console.h"

#include "cw/messages.h"
#include "platform/fake/fake_platform.h"
#include "platform/keys.h"
#include "scoring/dupe_table.h"
#include "scoring/score.h"
#include "ui/entry_fixture.h"

namespace kori::app {

using contest::ContestState;
using contest::entryCycle;
using contest::EntryCycle;
using contest::state;
using namespace ui;

namespace {

namespace keys = platform::keys;

class MainLoopTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    scoring::resetScoring();
    state.qsoCapacity = 100;
    state.logBaseName = "QQ3ABC";
    cw::messageTexts.texts[0] = "TEST TEST TEST";
  }
};

TEST_F(MainLoopTest, EnterDuringASendCommitsOnlyWhatIsStillComplete) {
  struct Case {
    const char* what;
    std::vector<K> duringSend;  // after "QQ3ABC", Space, "5" and F1
    int logged;
    bool cycleEnds;  // else it waits for more keys with the entry kept
    const char* call;
    const char* rcvd;
  };
  const Case cases[] = {
      {"Enter", {'\r'}, 1, true, "QQ3ABC      ", "005 "},
      {"Enter, then the number rubbed out", {'\r', '\b'}, 0, false, "QQ3ABC", ""},
      {"Enter, then Alt+W", {'\r', K::ext(keys::kAltW)}, 0, true, "QQ3ABC", ""},
      {"Enter, then Alt+W in the call field", {'\r', '\t', K::ext(keys::kAltW)}, 0, true, "", "5"},
  };
  for (const Case& c : cases) {
    scoring::resetScoring();
    type("QQ3ABC 5");
    press({K::ext(keys::kF1)});
    for (const K& k : c.duringSend) press({k}, fake.nowMicros() + 200000);  // inside the send
    bool cycleEnded = true;
    try {
      runQsoCycle();
    } catch (const platform::ScriptExhausted&) {
      cycleEnded = false;
    }
    EXPECT_EQ(scoring::liveScore.totals.sum.qsos, c.logged) << c.what;
    EXPECT_EQ(cycleEnded, c.cycleEnds) << c.what;
    EXPECT_EQ(state.callField.str(), c.call) << c.what;
    EXPECT_EQ(state.rcvdField.str(), c.rcvd) << c.what;
  }
}

// The first cell of the partial-call grid and its colour.
std::string firstGridCell() { return console::rowText(7, 3, 11); }

TEST_F(MainLoopTest, ThePartialGridClearsWithTheField) {
  const struct {
    const char* what;
    std::vector<K> keys;  // after "DL"
  } cases[] = {
      {"a commit", {'1', 'X', 'Y', ' ', '5', '\r'}},
      {"Alt+W", {K::ext(keys::kAltW)}},
  };
  for (const auto& c : cases) {
    scoring::resetScoring();
    scoring::dupeLookupInsert(scoring::liveScore.dupes, "DL1ABC      ", state.currentTour);
    clearEntry();
    runText("DL");
    ASSERT_EQ(firstGridCell(), "DL1ABC   ") << c.what;
    for (const K& k : c.keys) press({k});
    runQsoCycle();
    EXPECT_EQ(firstGridCell(), std::string(9, ' ')) << c.what;
    EXPECT_EQ(console::rowText(23, 44, 49), std::string(6, ' ')) << c.what;
  }
}

TEST_F(MainLoopTest, ANewTourRedrawsTheGridInItsColours) {
  constexpr std::uint8_t kLightRedOnBlue = 0x1C, kGreyOnBlue = 0x17;
  startClockAt(18, 9, 58);
  scoring::dupeLookupInsert(scoring::liveScore.dupes, "DL1ABC      ", 1);
  runText("DL1ABC");
  ASSERT_EQ(console::attributeAt(3, 7), kLightRedOnBlue);
  ASSERT_EQ(console::rowText(23, 44, 49), " DUPE ");
  fake.setIdleUntil(fake.nowMicros() + 3000000);
  EXPECT_THROW(dispatchKey(), platform::ScriptExhausted);
  ASSERT_EQ(state.currentTour, 2);
  EXPECT_EQ(firstGridCell(), "DL1ABC   ");
  EXPECT_EQ(console::attributeAt(3, 7), kGreyOnBlue) << "worked in another tour";
  EXPECT_FALSE(state.dupeFlag);
  EXPECT_NE(console::rowText(23, 44, 49), " DUPE ");
}

}  // namespace
}  // namespace kori::app
