// SPDX-License-Identifier: GPL-3.0-or-later
// One QSO entry cycle: a commit asked for during a send is carried out once
// the send ends, and only while both fields still hold text.
#include "app/main_loop.h"

#include <vector>

#include "cw/messages.h"
#include "platform/fake/fake_platform.h"
#include "platform/keys.h"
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

}  // namespace
}  // namespace kori::app
