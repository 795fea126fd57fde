// SPDX-License-Identifier: GPL-3.0-or-later
// Run mode: Enter sends what the next step of a QSO calls for, with the keys
// that send each step on their own; with the mode off Enter is as it was.
#include <string>

#include "cw/keyer_fixture.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "platform/keys.h"
#include "support/morse_code.h"
#include "ui/entry_fixture.h"

namespace kori::app {

using contest::entryCycle;
using contest::state;
using namespace ui;

namespace {

namespace keys = platform::keys;

class RunModeTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    cw::initMorseTable();
    cw::messageTexts.texts[0] = "CQ";        // F1
    cw::messageTexts.texts[10] = "@ 5NN";    // Ins
    cw::messageTexts.texts[11] = "TU";       // '+'
    cw::messageTexts.texts[1] = "CQ CQ CQ";  // F2
  }
  // What the key line sent since the entry was cleared, at the 30 ms dot.
  std::string keyed() const {
    return testing::decodeMorse(cw::marksOf(fake.lineChanges()), 30 * cw::kMs);
  }
  // A fresh entry holding what `typed` puts in it.
  void enter(const char* typed) {
    clearEntry();
    runText(typed);
    fake.clearRecords();
  }
};

TEST_F(RunModeTest, EnterTakesTheNextStepOfTheQso) {
  struct Case {
    bool runMode;
    const char* typed;  // a blank goes to the number field
    const char* keyed;
    int activeField;  // after the Enter
    bool commit;
  };
  const Case cases[] = {
      {true, "", "CQ", 1, false},
      {true, "QQ3ABC", "QQ3ABC 5NN", 2, false},
      {true, "QQ3ABC ", "QQ3ABC 5NN", 2, false},  // already in the number field
      {true, "QQ3ABC 599", "TU", 2, true},
      {true, "QQ3ABC 599\t", "TU", 1, true},
      {true, " 599", "", 1, false},
      {true, " 599\t", "", 1, false},
      // Off: nothing is sent, Enter switches the field or commits.
      {false, "", "", 2, false},
      {false, "QQ3ABC", "", 2, false},
      {false, " 599", "", 1, false},
      {false, "QQ3ABC 599", "", 2, true},
  };
  for (const Case& c : cases) {
    state.runMode = c.runMode;
    enter(c.typed);
    run({'\r'});
    const std::string what = std::string(c.runMode ? "on, " : "off, ") + '"' + c.typed + '"';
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

TEST_F(RunModeTest, AStoppedThanksLogsNothing) {
  state.runMode = true;
  enter("QQ3ABC 599");
  press({'\r'});
  press({'\x1b'}, 100000);  // Esc during the TU
  dispatchAll();
  EXPECT_EQ(keyed(), "T");
  EXPECT_FALSE(entryCycle.commitRequested);
  EXPECT_FALSE(state.entryReset);
}

TEST_F(RunModeTest, EnterWhileAMessageIsSentIsTheSendingEnter) {
  // It commits the filled QSO after the message and sends nothing of its own.
  state.runMode = true;
  enter("QQ3ABC 599");
  press({K::ext(keys::kF1 + 1)});
  press({'\r'}, 100000);
  dispatchAll();
  EXPECT_EQ(keyed(), "CQ CQ CQ");
  EXPECT_TRUE(entryCycle.commitRequested);
}

TEST_F(RunModeTest, AltMSwitchesTheModeAndShowsItWhileOn) {
  const std::string shown = "RUN: Enter sends    ";
  EXPECT_EQ(console::rowText(5, 31, 50), std::string(20, ' '));
  run({K::ext(keys::kAltM)});
  EXPECT_TRUE(state.runMode);
  EXPECT_EQ(console::rowText(5, 31, 50), shown);
  EXPECT_EQ(console::attributeAt(31, 5), 0x1E);  // yellow on blue
  EXPECT_EQ(console::rowText(5, 3, 29), "Check participations calls:");
  run({K::ext(keys::kAltM)});
  EXPECT_FALSE(state.runMode);
  EXPECT_EQ(console::rowText(5, 31, 50), std::string(20, ' '));

  // A mode read from the settings shows on the main screen from the start.
  state.runMode = true;
  drawMainScreen();
  EXPECT_EQ(console::rowText(5, 31, 50), shown);
}

}  // namespace
}  // namespace kori::app
