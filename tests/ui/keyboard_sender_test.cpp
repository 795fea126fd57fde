// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyboard_sender.h"

#include <vector>

#include "base/program_exit.h"
#include "console/console.h"
#include "cw/keyer_fixture.h"
#include "cw/messages.h"
#include "platform/keys.h"
#include "ui/main_screen.h"
#include "ui/multiplexer_notice.h"

namespace kori::ui {
using namespace cw;

namespace {

namespace keys = platform::keys;

class KeyboardSenderTest : public KeyerTest {};

TEST_F(KeyboardSenderTest, TypedCharactersFollowEachOtherWithTheirGapsAndSpaceAddsThreeUnits) {
  fake.typeText("cq \x1b");
  keyboardSender();
  EXPECT_EQ(fake.lineChanges().front().state, LineState::Ptt);
  std::vector<Mark> keyed = marks();
  EXPECT_EQ(keyedText(30), "CQ");
  EXPECT_EQ(keyed.front().start, 50 * kMs);                     // after the lead
  EXPECT_EQ(keyed[4].start, (50 + 30 * wordUnits("C")) * kMs);  // Q right after C
  EXPECT_EQ(idleAt(), (50 + 30 * (wordUnits("CQ") + 3)) * kMs);
}

TEST_F(KeyboardSenderTest, ACharacterTypedAfterAPauseIsKeyedAtOnceAndInFull) {
  fake.pressKey('e', 1000 * kMs);
  fake.pressKey(keys::kEsc, 2000 * kMs);
  keyboardSender();
  ASSERT_EQ(marks().size(), 1u);
  EXPECT_EQ(marks()[0].start, 1000 * kMs);
  EXPECT_EQ(marks()[0].length(), 30 * kMs);
  EXPECT_EQ(idleAt(), 2000 * kMs);
}

TEST_F(KeyboardSenderTest, PlusSendsTheThanksThenCommitsAndLeavesWhenBothFieldsAreFilled) {
  messageTexts.texts[11] = "TU";
  contest::state.callField = "QQ3ABC";
  contest::state.rcvdField = "12";
  fake.pressKey('+');
  keyboardSender();
  EXPECT_EQ(keyedText(30), "TU");
  EXPECT_TRUE(contest::entryCycle.commitRequested);
  EXPECT_TRUE(contest::state.entryReset);
  EXPECT_EQ(lastLineState(), LineState::Idle);

  fake.clearRecords();
  contest::entryCycle.commitRequested = contest::state.entryReset = false;
  contest::state.rcvdField.clear();
  fake.pressKey('=');
  fake.pressKey(keys::kEsc, fake.nowMicros() + 1000 * kMs);  // after the message
  keyboardSender();
  EXPECT_EQ(keyedText(30), "TU");
  EXPECT_FALSE(contest::entryCycle.commitRequested);
  EXPECT_EQ(fake.keysLeft(), 0u);
}

TEST_F(KeyboardSenderTest, MessageKeysSendTheirMessagesAndTheNextCharacterRaisesPttAgain) {
  for (int number = 1; number <= kMessageCount; ++number)
    messageTexts.texts[static_cast<std::size_t>(number - 1)] =
        std::string(1, "ABCDEFGHIJKLMN"[number - 1]);
  // Keys typed while a message goes out edit the entry; these come after each.
  fake.pressExtended(keys::kF1 + 3);           // D
  fake.pressKey('-', 1000 * kMs);              // M
  fake.pressKey('\\', 2000 * kMs);             // N
  fake.pressKey('|', 3000 * kMs);              // N
  fake.pressKey('_', 4000 * kMs);              // M
  fake.pressExtended(keys::kF10, 5000 * kMs);  // nothing here
  fake.pressKey('t', 6000 * kMs);
  fake.pressKey(keys::kEsc, 7000 * kMs);
  keyboardSender();
  EXPECT_EQ(keyedText(30), "D M N N M T");
  // The last message ends with the line idle; the typed T raises PTT and
  // goes down the lead after it.
  const auto& changes = fake.lineChanges();
  std::size_t lastIdle = 0;
  for (std::size_t i = 0; i + 2 < changes.size(); ++i)
    if (changes[i].state == LineState::Idle) lastIdle = i;
  EXPECT_EQ(changes[lastIdle + 1].state, LineState::Ptt);
  EXPECT_EQ(changes[lastIdle + 1].atMicros, 6000 * kMs);
  EXPECT_EQ(changes[lastIdle + 2].state, LineState::KeyDown);
  EXPECT_EQ(changes[lastIdle + 2].atMicros, 6050 * kMs);
  EXPECT_EQ(marks().back().length(), 90 * kMs);
}

TEST_F(KeyboardSenderTest, EnterSendsDeAndTheStation) {
  struct Case {
    const char* callField;
    const char* keyed;
  };
  for (const Case& c : {Case{"QQ3ABC", "DE QQ3ABC"}, Case{"", "DE QQ9ZZ"}}) {
    fake.clearRecords();
    contest::state.callField = c.callField;
    contest::state.lastCall = "QQ9ZZ";
    fake.pressKey(keys::kEnter);
    fake.pressKey(keys::kEsc, fake.nowMicros() + 10000 * kMs);
    keyboardSender();
    EXPECT_EQ(keyedText(30), c.keyed);
  }
}

TEST_F(KeyboardSenderTest, UpAndDownStepTheDotLengthByTwoWithinItsLimits) {
  struct Case {
    std::uint16_t dotLength;
    std::uint8_t scanCode;
    std::uint16_t afterOne, afterTwo;
  };
  const Case cases[] = {
      {94, keys::kDown, 96, 96}, {24, keys::kUp, 22, 22}, {30, keys::kUp, 28, 26}};
  for (const Case& c : cases) {
    contest::state.dotLength = c.dotLength;
    fake.pressExtended(c.scanCode);
    fake.pressKey('e');
    fake.pressExtended(c.scanCode);
    fake.pressKey('e');
    fake.pressKey(keys::kEsc);
    fake.clearRecords();
    keyboardSender();
    EXPECT_EQ(contest::state.dotLength, c.afterTwo);
    ASSERT_EQ(marks().size(), 2u);
    EXPECT_EQ(marks()[0].length(), c.afterOne * kMs);
    EXPECT_EQ(marks()[1].length(), c.afterTwo * kMs);
  }
}

TEST_F(KeyboardSenderTest, WithTheCwKeysOffTypingStillKeysButMessagesDoNot) {
  contest::state.cwKeysEnabled = false;
  messageTexts.texts[0] = "TEST";
  fake.pressExtended(keys::kF1);
  fake.typeText("e\x1b");
  keyboardSender();
  EXPECT_EQ(keyedText(30), "E");
}

TEST_F(KeyboardSenderTest, CtrlSAltXAndAltK) {
  fake.pressKey(keys::kCtrlS);
  fake.pressKey('e');
  fake.pressExtended(keys::kAltX);
  fake.pressKey('n');  // not confirmed: the mode goes on
  fake.pressKey('e');
  fake.pressExtended(keys::kAltK);
  keyboardSender();
  EXPECT_FALSE(contest::state.soundOn);
  EXPECT_EQ(marks().size(), 2u);
  for (const auto& tone : fake.tones()) EXPECT_EQ(tone.hertz, 0);
  EXPECT_EQ(fake.keysLeft(), 0u);
  EXPECT_EQ(lastLineState(), LineState::Idle);
}

// Behind a multiplexer that joins Esc with the next key, Alt+K may be Esc
// then K: the sender opens on Enter only, and the letters typed after it
// are never keyed.
TEST_F(KeyboardSenderTest, BehindAMultiplexerThatJoinsKeysTheSenderOpensOnEnterOnly) {
  ui::setMultiplexerJoinsKeys(true);
  const struct {
    const char* name;
    bool extended;
    std::uint8_t first;
    const char* keyed;
  } cases[] = {
      {"Enter opens it", false, keys::kEnter, "DL"},
      {"a letter does not", false, 'D', ""},
      {"Esc does not", false, keys::kEsc, ""},
      {"Alt+K again does not", true, keys::kAltK, ""},
  };
  for (const auto& c : cases) {
    fake.clearRecords();
    if (c.extended) {
      fake.pressExtended(c.first);
    } else {
      fake.pressKey(c.first);
    }
    fake.typeText("DL\x1b");
    keyboardSender();
    EXPECT_EQ(keyedText(30), c.keyed) << c.name;
    if (c.keyed[0] == '\0') {
      // What the screen showed while the first key was waited for.
      std::string shown;
      for (int column = 3; column <= 18; ++column)
        shown.push_back(static_cast<char>(fake.lastPresented().at(column, 1).character));
      EXPECT_EQ(shown, "Enter for SENDER") << c.name;
    }
    EXPECT_EQ(console::rowText(1, 3, 17), "CW FUNCs SENDER") << c.name << ": the header is back";
    while (fake.keysLeft() > 0) console::readKey();
  }
}

TEST_F(KeyboardSenderTest, WithoutSuchAMultiplexerAltKOpensTheSenderAtOnce) {
  fake.typeText("E\x1b");
  keyboardSender();
  EXPECT_EQ(keyedText(30), "E");
}

TEST_F(KeyboardSenderTest, QuittingFromTheModePutsTheLineIdleFirst) {
  fake.pressKey('e');
  fake.pressExtended(keys::kAltX);
  fake.pressKey('y');
  EXPECT_THROW(keyboardSender(), base::ProgramExit);
  EXPECT_EQ(marks().size(), 1u);
  EXPECT_EQ(lastLineState(), LineState::Idle);
}

TEST_F(KeyboardSenderTest, WhileTheModeRunsTheHeaderSaysSoAndAnEndLeavesTheLineIdle) {
  fake.pressKey('e');
  // The script ends while the mode waits for a key, as the program ending would.
  EXPECT_THROW(keyboardSender(), platform::ScriptExhausted);
  EXPECT_EQ(console::rowText(1, 3, 20), "KEYBOARD SENDER   ");
  EXPECT_EQ(console::attributeAt(3, 1), 0x1F);
  EXPECT_EQ(fake.lastPresented().cursorColumn, 20);
  EXPECT_EQ(fake.lastPresented().cursorRow, 1);
  EXPECT_EQ(lastLineState(), LineState::Idle);
}

class AutoCqTest : public KeyerTest {
 protected:
  void SetUp() override {
    KeyerTest::SetUp();
    messageTexts.texts[9] = "E";  // PTT at 0, E from 50 to 170 ms, then the pause
  }
  std::vector<std::int64_t> pttTimes() const {
    std::vector<std::int64_t> times;
    LineState previous = LineState::Idle;
    for (const auto& change : fake.lineChanges()) {
      if (change.state == LineState::Ptt && previous == LineState::Idle)
        times.push_back(change.atMicros);
      previous = change.state;
    }
    return times;
  }
};

TEST_F(AutoCqTest, CallsRepeatAfterThreeSecondsUntilATypedLetterStopsThem) {
  fake.pressKey('k', 4000 * kMs);  // in the second pause, which starts at 3340 ms
  autoCq();
  EXPECT_EQ(pttTimes(), (std::vector<std::int64_t>{0, 3170 * kMs}));
  EXPECT_EQ(fake.nowMicros(), 4000 * kMs);  // stopped at the pause step that saw the key
  EXPECT_EQ(contest::state.callField, "K");
  EXPECT_FALSE(sending.abortOnAnyKey);
  EXPECT_EQ(console::rowText(3, 59, 62), "AUTO");
  EXPECT_EQ(console::attributeAt(59, 3), 0x17);
}

TEST_F(AutoCqTest, AKeyDuringTheCallEndsItAfterOneMorePauseStep) {
  fake.pressKey(keys::kEsc, 60 * kMs);
  autoCq();
  EXPECT_EQ(pttTimes().size(), 1u);
  EXPECT_EQ(idleAt(), 170 * kMs);
  EXPECT_EQ(fake.nowMicros(), 200 * kMs);
}

TEST_F(AutoCqTest, KeysInThePauseFollowTheirTable) {
  struct Case {
    const char* what;
    platform::Key key;
    bool stops;
  };
  const Case cases[] = {
      {"letter", {false, 'Q'}, true},
      {"digit", {false, '5'}, true},
      {"slash", {false, '/'}, true},
      {"question mark", {false, '?'}, true},
      {"Backspace", {false, keys::kBackspace}, true},
      {"Esc", {false, keys::kEsc}, true},
      {"comma", {false, ','}, true},
      {"Enter", {false, keys::kEnter}, true},
      {"half-baud", {false, '*'}, false},
      {"F1", {true, keys::kF1}, false},
      {"Up", {true, keys::kUp}, false},
      {"Home", {true, keys::kHome}, false},
  };
  for (const Case& c : cases) {
    fake.clearRecords();
    std::int64_t start = fake.nowMicros();
    if (c.key.extended) {
      fake.pressExtended(c.key.code, start + 1000 * kMs);
    } else {
      fake.pressKey(c.key.code, start + 1000 * kMs);
    }
    if (!c.stops) fake.pressKey(keys::kEsc, start + 5000 * kMs);  // in the second pause
    autoCq();
    EXPECT_EQ(pttTimes().size(), c.stops ? 1u : 2u) << c.what;
  }
  EXPECT_TRUE(contest::state.halfBaud);
}

TEST_F(AutoCqTest, UpAndDownInThePauseStepByTwoAndDownGoesTo196) {
  struct Case {
    std::uint16_t dotLength;
    std::uint8_t scanCode;
    std::uint16_t after;
  };
  const Case cases[] = {{194, keys::kDown, 196}, {24, keys::kUp, 22}, {30, keys::kDown, 34}};
  for (const Case& c : cases) {
    contest::state.dotLength = c.dotLength;
    std::int64_t start = fake.nowMicros();
    fake.pressExtended(c.scanCode, start + 2000 * kMs);
    fake.pressExtended(c.scanCode, start + 2100 * kMs);
    fake.pressKey(keys::kEsc, start + 2200 * kMs);
    autoCq();
    EXPECT_EQ(contest::state.dotLength, c.after) << c.dotLength;
  }
}

TEST_F(AutoCqTest, NothingHappensWithTheCwKeysOff) {
  contest::state.cwKeysEnabled = false;
  ScreenRecordingPlatform watch;
  platform::install(&watch);
  autoCq();
  EXPECT_TRUE(watch.lineChanges().empty());
  EXPECT_FALSE(sending.abortOnAnyKey);
  EXPECT_EQ(console::rowText(3, 59, 62), "    ");
  platform::install(&fake);
}

TEST_F(AutoCqTest, TheAutoLabelIsLitForTheRun) {
  ScreenRecordingPlatform watch;
  platform::install(&watch);
  watch.pressKey(keys::kEsc, 1000 * kMs);
  autoCq();
  ASSERT_FALSE(watch.shown.empty());
  for (const auto& shown : watch.shown) EXPECT_EQ(shown.screen.at(59, 3).attribute, 0x1F);
  EXPECT_EQ(console::attributeAt(59, 3), 0x17);
  platform::install(&fake);
}

class SettingEditorTest : public KeyerTest {
 protected:
  void type(const std::vector<platform::Key>& script) {
    for (const platform::Key& key : script) {
      if (key.extended) {
        fake.pressExtended(key.code);
      } else {
        fake.pressKey(key.code);
      }
    }
  }
};

platform::Key ch(std::uint8_t code) { return {false, code}; }
platform::Key ext(std::uint8_t code) { return {true, code}; }

TEST_F(SettingEditorTest, ThePttDelayTakesTwoDigitsWithTheEditingKeys) {
  struct Case {
    const char* what;
    std::uint16_t before;
    std::vector<platform::Key> keys;
    std::uint16_t after;
  };
  const platform::Key enter = ch(keys::kEnter);
  const platform::Key backspace = ch(keys::kBackspace);
  const Case cases[] = {
      {"retyped", 50, {backspace, backspace, ch('7'), enter}, 7},
      {"emptied", 50, {backspace, backspace, enter}, 0},
      {"a third digit is refused", 50, {ch('1'), enter}, 50},
      {"a second digit", 5, {ch('0'), enter}, 50},
      {"Home and Del", 50, {ext(keys::kHome), ext(keys::kDel), enter}, 0},
      {"Left and Backspace", 50, {ext(keys::kLeft), backspace, enter}, 0},
      {"Right stops behind the text",
       50,
       {ext(keys::kHome), ext(keys::kRight), ext(keys::kRight), ext(keys::kRight), backspace,
        enter},
       5},
      {"End", 50, {ext(keys::kHome), ext(keys::kEnd), backspace, ch('9'), enter}, 59},
      {"Backspace at the start does nothing", 50, {ext(keys::kHome), backspace, enter}, 50},
      {"letters are ignored", 5, {ch('A'), ch('x'), enter}, 5},
      {"Esc accepts", 50, {backspace, ch('3'), ch(keys::kEsc)}, 53},
      {"Alt+X accepts", 50, {backspace, ext(keys::kAltX)}, 5},
  };
  for (const Case& c : cases) {
    contest::state.pttDelay = c.before;
    type(c.keys);
    editPttDelay();
    EXPECT_EQ(contest::state.pttDelay, c.after) << c.what;
    EXPECT_EQ(fake.keysLeft(), 0u) << c.what;
  }
}

std::string rowOf(const platform::Screen& screen, int row, int from, int to) {
  std::string text;
  for (int column = from; column <= to; ++column)
    text.push_back(static_cast<char>(screen.at(column, row).character));
  return text;
}

TEST_F(SettingEditorTest, ThePromptsShowTheValueWhileEditingAndAreClearedAfter) {
  contest::state.pttDelay = 42;
  fake.pressKey(keys::kEnter);
  editPttDelay();
  const platform::Screen& ptt = fake.lastPresented();  // as the editor waited for the key
  EXPECT_EQ(rowOf(ptt, 25, 30, 55), "PTT delay = 42 Ms         ");
  EXPECT_EQ(ptt.cursorColumn, 44);
  // Cleared, and the results frame's corner drawn again beside it.
  EXPECT_EQ(console::rowText(25, 30, 52), std::string(23, ' '));
  EXPECT_EQ(console::rowText(25, 53, 55), "\xC0\xC4\xC4");

  fake.pressKey(keys::kEnter);
  editAutoCqPause();
  const platform::Screen& pause = fake.lastPresented();
  EXPECT_EQ(rowOf(pause, 25, 28, 51), "AUTO-CQ pause = 3 Sec   ");
  EXPECT_EQ(pause.cursorColumn, 44);
  EXPECT_EQ(console::rowText(25, 28, 51), std::string(24, ' '));
}

TEST_F(SettingEditorTest, TheAutoCqPauseIsOneDigitOfSeconds) {
  struct Case {
    const char* what;
    std::uint16_t before;
    std::vector<platform::Key> keys;
    std::uint16_t after;
  };
  const Case cases[] = {
      {"tenths are dropped", 35, {ch(keys::kEnter)}, 30},
      {"zero is ignored", 30, {ch('0'), ch(keys::kEnter)}, 30},
      {"a digit then Esc", 30, {ch('5'), ch(keys::kEsc)}, 50},
      {"the last digit counts", 30, {ch('7'), ch('2'), ch(keys::kEnter)}, 20},
      {"Alt+X accepts", 90, {ch('1'), ext(keys::kAltX)}, 10},
      {"other keys are ignored",
       40,
       {ch('x'), ext(keys::kUp), ch(keys::kBackspace), ch(keys::kEnter)},
       40},
      {"a value from the settings file", 5, {ch(keys::kEnter)}, 0},
  };
  for (const Case& c : cases) {
    contest::state.autoCqPause = c.before;
    type(c.keys);
    editAutoCqPause();
    EXPECT_EQ(contest::state.autoCqPause, c.after) << c.what;
  }
}

}  // namespace
}  // namespace kori::ui
