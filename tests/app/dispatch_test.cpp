// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dispatch.h"

#include <string>
#include <utility>
#include <vector>

#include "cw/messages.h"
#include "platform/keys.h"
#include "ui/entry.h"
#include "ui/entry_fixture.h"

namespace kori::app {

using contest::ContestState;
using contest::entryCycle;
using contest::EntryCycle;
using contest::state;
using namespace ui;

namespace {

namespace keys = platform::keys;

std::vector<std::pair<std::uint8_t, std::uint8_t>> screenCells() {
  std::vector<std::pair<std::uint8_t, std::uint8_t>> cells;
  for (const platform::Cell& cell : console::console.screen.cells)
    cells.emplace_back(cell.character, cell.attribute);
  return cells;
}

class DispatchTest : public EntryTest {};

TEST_F(DispatchTest, ArrowsChangeTheDotLengthWithinItsLimits) {
  struct Case {
    int start;
    std::uint8_t key;
    std::vector<int> after;  // the dot length after each press
  };
  const Case cases[] = {
      {30, keys::kUp, {26, 22, 22}}, {24, keys::kUp, {20, 20}}, {94, keys::kDown, {98, 98}},
      {96, keys::kDown, {96}},       {22, keys::kDown, {26}},
  };
  for (const Case& c : cases) {
    state.dotLength = static_cast<std::uint16_t>(c.start);
    for (int expected : c.after) {
      run({K::ext(c.key)});
      EXPECT_EQ(state.dotLength, expected) << "from " << c.start;
    }
  }
}

TEST_F(DispatchTest, CtrlSSwitchesTheSoundAndDrawsOnlyItsState) {
  runText("QQ3");
  press({'\x13'});
  dispatchKey();
  EXPECT_FALSE(state.soundOn);
  auto before = screenCells();
  run({'\x13'});
  EXPECT_TRUE(state.soundOn);
  auto after = screenCells();
  // Only the keyer's state, columns 41..64 of row 1, changed.
  for (std::size_t cell = 40; cell < 64; ++cell) before[cell] = after[cell];
  EXPECT_EQ(after, before);
}

TEST_F(DispatchTest, IgnoredKeysChangeNothing) {
  runText("QQ3 5");
  redrawActiveField();  // as the next key's wait shows it
  auto before = screenCells();
  ContestState contestBefore = state;
  run({K::ext(keys::kF11), K::ext(keys::kF12), K::ext(keys::kCtrlHome), K::ext(99), '!', '#',
       '\x01', '\x7f', '~'});
  EXPECT_EQ(screenCells(), before);
  EXPECT_EQ(state.callField.str(), contestBefore.callField.str());
  EXPECT_EQ(state.rcvdField.str(), "5");
  EXPECT_EQ(entryCycle.activeField, 2);
  EXPECT_EQ(entryCycle.cursorPos, 2);
  EXPECT_FALSE(state.entryReset);
  EXPECT_EQ(state.dotLength, contestBefore.dotLength);
}

TEST_F(DispatchTest, PlusCommitsOnlyWithBothFieldsFilled) {
  for (char key : {'+', '='}) {
    clearEntry();
    runText("QQ3ABC");
    run({key});
    EXPECT_FALSE(entryCycle.commitRequested) << key;
    EXPECT_FALSE(state.entryReset) << key;
    runText(" 599");
    run({key});
    EXPECT_TRUE(entryCycle.commitRequested) << key;
    EXPECT_TRUE(state.entryReset) << key;
  }
}

TEST_F(DispatchTest, PlusDoesNotCommitWhenTheThanksWasStopped) {
  cw::messageTexts.texts[11] = "TU";
  runText("QQ3ABC 599");
  press({'+'});
  press({'\x1b'}, 100000);  // Esc during the TU
  dispatchAll();
  EXPECT_FALSE(entryCycle.commitRequested);
  EXPECT_FALSE(state.entryReset);
  EXPECT_FALSE(fake.lineChanges().empty());
}

TEST_F(DispatchTest, AQueuedMessageGoesOutBeforeTheNextKey) {
  cw::messageTexts.texts[2] = "E";
  state.pendingMessage = 3;
  press({'Q'}, 5000000);
  dispatchKey();
  EXPECT_EQ(state.pendingMessage, 0);
  EXPECT_FALSE(fake.lineChanges().empty());
  EXPECT_LT(fake.lineChanges().back().atMicros, 5000000);
  EXPECT_EQ(state.callField.str(), "Q");
}

TEST_F(DispatchTest, AMessageQueuedDuringASendFollowsWithoutAKeystroke) {
  cw::messageTexts.texts[2] = "EEEEE";
  cw::messageTexts.texts[4] = "T";
  state.pendingMessage = 3;
  press({K::ext(keys::kF1 + 4)}, 20000);
  press({'Q'}, 10000000);
  dispatchKey();
  EXPECT_EQ(state.pendingMessage, 5);
  EXPECT_EQ(fake.keysLeft(), 1u);  // the Q waits
  EXPECT_TRUE(state.callField.empty());
  dispatchKey();
  EXPECT_EQ(state.pendingMessage, 0);
  EXPECT_EQ(state.callField.str(), "Q");
}

TEST_F(DispatchTest, AltWDropsTheQsoInHand) {
  type("QQ3ABC 599");
  press({K::ext(keys::kAltW)});
  runQsoCycle();
  EXPECT_FALSE(entryCycle.commitRequested);
  EXPECT_EQ(state.sentNumber, 1);
  EXPECT_EQ(state.sentNumberText.str(), "001");
  EXPECT_TRUE(state.lastCall.empty());
  clearEntry();
  EXPECT_TRUE(state.callField.empty());
  EXPECT_TRUE(state.rcvdField.empty());
}

TEST_F(DispatchTest, AltEEditsTheLogOnlyWhenThereIsOne) {
  run({K::ext(keys::kAltE)});
  EXPECT_FALSE(state.entryReset);
  state.qsoCount = 1;
  run({K::ext(keys::kAltE), '\x1b'});  // Esc leaves the editor
  EXPECT_TRUE(state.entryReset);
}

TEST_F(DispatchTest, InsMovesToTheReceivedFieldOnce) {
  runText("QQ3ABC 59\t");
  ASSERT_EQ(entryCycle.activeField, 1);
  run({K::ext(keys::kIns)});
  EXPECT_EQ(entryCycle.activeField, 2);
  EXPECT_EQ(entryCycle.cursorPos, 3);
  run({K::ext(keys::kHome), K::ext(keys::kIns)});
  EXPECT_EQ(entryCycle.activeField, 2);
  EXPECT_EQ(entryCycle.cursorPos, 1);
}

TEST_F(DispatchTest, AskingForTheCallAgainReturnsToTheCallField) {
  for (char key : {'"', ','}) {
    clearEntry();
    runText("QQ3ABC 5");
    run({K::ext(keys::kHome), key});
    EXPECT_EQ(entryCycle.activeField, 1) << key;
    EXPECT_EQ(entryCycle.cursorPos, 7) << key;
    EXPECT_EQ(state.callField.str(), "QQ3ABC") << key;
  }
}

TEST_F(DispatchTest, AltHTogglesTheHelpOverTheTourPanels) {
  run({K::ext(keys::kAltH)});
  EXPECT_TRUE(state.helpShown);
  EXPECT_EQ(console::rowText(6, 52, 78), "  Alt+A   Set Auto-CQ delay");
  EXPECT_EQ(console::attributeAt(60, 20), 0x47);
  run({K::ext(keys::kAltH)});
  EXPECT_FALSE(state.helpShown);
  EXPECT_EQ(console::rowText(5, 52, 78), "   This tour multipliers:  ");
  EXPECT_EQ(console::rowText(16, 54, 74), "Tour  QSOs  Pts  Mult");
  EXPECT_EQ(console::attributeAt(60, 20), 0x17);
}

TEST_F(DispatchTest, AfterANewCycleUnderTheHelpAltHOnlyRedrawsTheTourPanels) {
  run({K::ext(keys::kAltH)});
  clearEntry();  // the next cycle draws the tour panels over the help
  EXPECT_TRUE(state.helpShown);
  EXPECT_EQ(console::rowText(5, 52, 78), "   This tour multipliers:  ");
  run({K::ext(keys::kAltH)});
  EXPECT_FALSE(state.helpShown);
  EXPECT_EQ(console::rowText(5, 52, 78), "   This tour multipliers:  ");
  run({K::ext(keys::kAltH)});
  EXPECT_TRUE(state.helpShown);
}

TEST_F(DispatchTest, AltTHidesTheHelp) {
  // Enter leaves the message editor at once.
  run({K::ext(keys::kAltH), K::ext(keys::kAltT), '\r'});
  EXPECT_FALSE(state.helpShown);
  EXPECT_EQ(console::rowText(5, 52, 78), "   This tour multipliers:  ");
  EXPECT_EQ(console::attributeAt(60, 20), 0x17);
}

TEST_F(DispatchTest, AltCSwitchesTheCwKeysHeaderAndPutsOutTheLamp) {
  ui::setTestLamp(true);
  run({K::ext(keys::kAltC)});
  EXPECT_FALSE(state.cwKeysEnabled);
  EXPECT_EQ(console::attributeAt(3, 1), 0x10);
  EXPECT_EQ(console::attributeAt(54, 3), 0x17);
  run({K::ext(keys::kAltC)});
  EXPECT_TRUE(state.cwKeysEnabled);
  EXPECT_EQ(console::attributeAt(3, 1), 0x17);
  EXPECT_EQ(console::rowText(1, 3, 17), "CW FUNCs SENDER");
}

TEST_F(DispatchTest, StarSwitchesHalfBaudWhileTheCwKeysAreOn) {
  const std::string indicator = "+ Half-baud CW      ";
  const std::string blank(20, ' ');
  run({'*'});
  EXPECT_TRUE(state.halfBaud);
  EXPECT_EQ(console::rowText(1, 21, 40), indicator);
  EXPECT_EQ(console::attributeAt(21, 1), 0x17);
  run({'*'});
  EXPECT_FALSE(state.halfBaud);
  EXPECT_EQ(console::rowText(1, 21, 40), blank);

  run({'*', K::ext(keys::kAltC)});  // on, then the CW keys off
  run({'*'});                       // switching off still works
  EXPECT_FALSE(state.halfBaud);
  EXPECT_EQ(console::rowText(1, 21, 40), blank);
  run({'*'});  // but it does not come on
  EXPECT_FALSE(state.halfBaud);
  EXPECT_EQ(console::rowText(1, 21, 40), blank);
  EXPECT_EQ(console::rowText(1, 3, 17), "CW FUNCs SENDER");
}

// Waiting for a key.

TEST_F(DispatchTest, AKeyIsTakenTheMomentItArrives) {
  fake.pressKey('Q', 2500000);
  dispatchKey();
  EXPECT_EQ(fake.nowMicros(), 2500000);
  EXPECT_EQ(state.callField.str(), "Q");
  EXPECT_EQ(console::rowText(15, 40, 47), "18:05:02");
}

TEST_F(DispatchTest, IdleTheClockTicksEverySecondWithOneWakeUpEach) {
  fake.setIdleUntil(10000000);
  fake.clearRecords();
  EXPECT_THROW(dispatchKey(), platform::ScriptExhausted);
  EXPECT_EQ(console::rowText(15, 40, 47), "18:05:10");
  EXPECT_EQ(console::rowText(23, 11, 15), "18:05");
  // Ten seconds idle show the screen about ten times, not five hundred.
  EXPECT_GE(fake.presentCount(), 10);
  EXPECT_LE(fake.presentCount(), 12);
}

TEST_F(DispatchTest, TheIdleWaitWakesAtTheTurnOfTheSecondNotASecondLater) {
  fake.advance(300000);  // 0.3 s into the second
  fake.pressKey('Q', 1200000);
  dispatchKey();
  EXPECT_EQ(fake.nowMicros(), 1200000);
  EXPECT_EQ(console::rowText(15, 40, 47), "18:05:01");
  EXPECT_EQ(state.callField.str(), "Q");
}

TEST_F(DispatchTest, TheStopFlagsOfTheSenderAreClearedBeforeEachKey) {
  cw::sending.sendAborted = true;
  cw::sending.abortOnAnyKey = true;
  run({'Q'});
  EXPECT_FALSE(cw::sending.sendAborted);
  EXPECT_FALSE(cw::sending.abortOnAnyKey);
}

}  // namespace
}  // namespace kori::app
