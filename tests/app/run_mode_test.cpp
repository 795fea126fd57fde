// SPDX-License-Identifier: GPL-3.0-or-later
// Run mode: Enter sends what the next step of a QSO calls for, with the keys
// that send each step on their own; with the mode off Enter is as it was.
#include <string>

#include "app/sending_entry_fixture.h"
#include "cw/keyer_fixture.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "platform/keys.h"
#include "scoring/dupe_table.h"
#include "scoring/score.h"
#include "support/morse_code.h"
#include "ui/entry_fixture.h"

namespace kori::app {

using contest::entryCycle;
using contest::state;
using namespace ui;

namespace {

namespace keys = platform::keys;

class RunModeTest : public SendingEntryTest {
 protected:
  void SetUp() override {
    SendingEntryTest::SetUp();
    cw::messageTexts.texts[0] = "CQ";      // F1
    cw::messageTexts.texts[1] = "5NN";     // F2
    cw::messageTexts.texts[3] = "$";       // F4
    cw::messageTexts.texts[7] = "QSO B4";  // F8
    cw::messageTexts.texts[10] = "@ 5NN";  // Ins
    cw::messageTexts.texts[11] = "TU";     // '+'
  }
};

TEST_F(RunModeTest, EnterTakesTheNextStepOfTheQso) {
  using contest::RunMode;
  struct Case {
    RunMode mode;
    const char* typed;  // a blank goes to the number field
    const char* keyed;
    int activeField;  // after the Enter
    bool commit;
  };
  const Case cases[] = {
      {RunMode::Run, "", "CQ", 1, false},
      {RunMode::Run, "QQ3ABC", "QQ3ABC 5NN", 2, false},
      {RunMode::Run, "QQ3ABC ", "QQ3ABC 5NN", 2, false},  // already in the number field
      {RunMode::Run, "QQ3ABC 599", "TU", 2, true},
      {RunMode::Run, "QQ3ABC 599\t", "TU", 1, true},
      {RunMode::Run, " 599", "", 1, false},
      {RunMode::Run, " 599\t", "", 1, false},
      {RunMode::SearchAndPounce, "", "QQ3ABC", 1, false},
      {RunMode::SearchAndPounce, "QQ9XYZ", "QQ3ABC", 2, false},
      {RunMode::SearchAndPounce, "QQ9XYZ 599", "5NN", 2, true},
      {RunMode::SearchAndPounce, " 599", "", 1, false},
      // Off: nothing is sent, Enter switches the field or commits.
      {RunMode::Off, "", "", 2, false},
      {RunMode::Off, "QQ3ABC", "", 2, false},
      {RunMode::Off, " 599", "", 1, false},
      {RunMode::Off, "QQ3ABC 599", "", 2, true},
  };
  for (const Case& c : cases) {
    state.runMode = c.mode;
    enter(c.typed);
    run({'\r'});
    const std::string what = std::to_string(static_cast<int>(c.mode)) + ", \"" + c.typed + '"';
    EXPECT_EQ(keyed(), c.keyed) << what;
    EXPECT_EQ(entryCycle.activeField, c.activeField) << what;
    EXPECT_EQ(entryCycle.commitRequested, c.commit) << what;
    EXPECT_EQ(state.entryReset, c.commit) << what;
    // The field stepped into takes the cursor behind its text.
    if (!c.commit) {
      std::size_t length =
          entryCycle.activeField == 1 ? state.callField.size() : state.rcvdField.size();
      EXPECT_EQ(entryCycle.cursorPos, length + 1) << what;
    }
  }
}

TEST_F(RunModeTest, ADupeGetsQsoBeforeOnceThenIsWorked) {
  using contest::RunMode;
  scoring::dupeLookupInsert(scoring::liveScore.dupes, "QQ9XYZ      ", state.currentTour);
  const struct {
    RunMode mode;
    const char* secondKeyed;
  } cases[] = {{RunMode::Run, "QQ9XYZ 5NN"}, {RunMode::SearchAndPounce, "QQ3ABC"}};
  for (const auto& c : cases) {
    state.runMode = c.mode;
    enter("QQ9XYZ");
    ASSERT_TRUE(state.dupeFlag);
    run({'\r'});
    EXPECT_EQ(keyed(), "QSO B4");
    EXPECT_EQ(entryCycle.activeField, 1);
    fake.clearRecords();
    run({'\r'});
    EXPECT_EQ(keyed(), c.secondKeyed);
    EXPECT_EQ(entryCycle.activeField, 2);
  }
  // Another call that is a dupe too is warned again.
  scoring::dupeLookupInsert(scoring::liveScore.dupes, "QQ9XY       ", state.currentTour);
  state.runMode = RunMode::Run;
  enter("QQ9XYZ");
  run({'\r'});
  fake.clearRecords();
  run({'\b', '\r'});
  EXPECT_EQ(keyed(), "QSO B4");
  // With the number in, Enter goes on: the operator copied the exchange.
  enter("QQ9XYZ 599");
  run({'\r'});
  EXPECT_EQ(keyed(), "TU");
  EXPECT_TRUE(entryCycle.commitRequested);
}

TEST_F(RunModeTest, AStoppedThanksLogsNothing) {
  state.runMode = contest::RunMode::Run;
  enter("QQ3ABC 599");
  press({'\r'});
  press({'\x1b'}, 100000);  // Esc during the TU
  dispatchAll();
  EXPECT_EQ(keyed(), "T");
  EXPECT_FALSE(entryCycle.commitRequested);
  EXPECT_FALSE(state.entryReset);
}

TEST_F(RunModeTest, EnterWhileAMessageIsSentTakesItsStepWhenTheSendEnds) {
  // During the CQ, with the call and the number in: the thanks follows and the
  // QSO is logged after it.
  state.runMode = contest::RunMode::Run;
  enter("QQ3ABC 599");
  press({K::ext(keys::kF1)});
  press({'\r'}, 100000);
  dispatchAll();
  EXPECT_FALSE(entryCycle.commitRequested) << "not while the CQ goes out";
  dispatchKey();
  EXPECT_EQ(keyed(), "CQTU");  // two sends, each with its PTT lead
  EXPECT_TRUE(entryCycle.commitRequested);

  // With the mode off it is the plain Enter, taken when the send ends: with a
  // call alone it goes to the number field.
  state.runMode = contest::RunMode::Off;
  enter("QQ3ABC");
  press({K::ext(keys::kF1)});
  press({'\r'}, 100000);
  dispatchAll();
  EXPECT_EQ(entryCycle.activeField, 1);
  dispatchKey();
  EXPECT_EQ(entryCycle.activeField, 2);
  EXPECT_FALSE(entryCycle.commitRequested);
}

TEST_F(RunModeTest, AltMStepsThroughTheModesAndShowsThem) {
  using contest::RunMode;
  const std::string blank(20, ' ');
  EXPECT_EQ(console::rowText(5, 31, 50), blank);
  const struct {
    RunMode mode;
    std::string shown;
  } steps[] = {{RunMode::Run, "RUN: Enter sends    "},
               {RunMode::SearchAndPounce, "S&P: Enter sends    "},
               {RunMode::Off, blank}};
  for (const auto& step : steps) {
    run({K::ext(keys::kAltM)});
    EXPECT_EQ(state.runMode, step.mode);
    EXPECT_EQ(console::rowText(5, 31, 50), step.shown);
    EXPECT_EQ(console::rowText(5, 3, 29), "Check participations calls:");
    if (step.mode != RunMode::Off) {
      EXPECT_EQ(console::attributeAt(31, 5), 0x1E);  // yellow on blue
    }
  }

  // A mode read from the settings shows on the main screen from the start.
  state.runMode = RunMode::SearchAndPounce;
  drawMainScreen();
  EXPECT_EQ(console::rowText(5, 31, 50), "S&P: Enter sends    ");
}

}  // namespace
}  // namespace kori::app
