// SPDX-License-Identifier: GPL-3.0-or-later
// The keyer of a port that takes text, on the fake platform's keyer device:
// what the device is handed and when, how progress follows its reports, and
// what Esc, the speed keys, Ctrl+S, a paddle touch and a loss do.
#include "cw/text_keyer.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "app/dispatch.h"
#include "console/console.h"
#include "console/screen.h"
#include "cw/software_keyer.h"
#include "keyer_fixture.h"
#include "platform/fake/fake_keyer_device.h"
#include "platform/keys.h"
#include "ui/keyboard_sender.h"
#include "ui/sending_keys.h"

namespace kori::cw {
namespace {

namespace keys = platform::keys;
using platform::FakeKeyerDevice;
using platform::KeyedReport;
using platform::KeyerTraits;

// The three ways a device tells its progress, with the ranges of the
// devices that work that way.
KeyerTraits echoingTraits() {  // a keyer chip that echoes each character
  return {KeyedReport::PerCharacter, true, 5, 99, 250, 10, true, true};
}
KeyerTraits textReplyTraits() {  // a daemon that replies once a text is keyed
  return {KeyedReport::PerText, false, 4, 60, 50, 1, true, true};
}
KeyerTraits silentTraits() {  // a rig that reports nothing
  return {KeyedReport::None, false, 5, 60, 0, 1, false};
}

struct Kind {
  const char* name;
  KeyerTraits traits;
};
const Kind kKinds[] = {
    {"echoing", echoingTraits()}, {"text reply", textReplyTraits()}, {"silent", silentTraits()}};

std::int64_t unitsMicros(const std::string& text, int wpm) {
  std::int64_t units = 0;
  for (char character : text) units += platform::fakeKeyerUnits(character);
  return units * (1200000 / wpm);
}

class TextKeyerOnDeviceTest : public KeyerTest {
 protected:
  void SetUp() override {
    KeyerTest::SetUp();
    fake.setIdleUntil(600000 * kMs);  // waits on the device go on without scripted keys
  }

  FakeKeyerDevice& openWith(const KeyerTraits& traits) {
    device.emplace(fake, traits);
    fake.setKeyerDevice(1, &*device);
    openKeyer(1);
    fake.clearRecords();
    device->clearCalls();
    return *device;
  }

  // The time of the first call of the device that starts with the prefix.
  std::int64_t callTime(const std::string& prefix, int nth = 0) const {
    for (const auto& call : device->calls())
      if (call.what.rfind(prefix, 0) == 0 && nth-- == 0) return call.atMicros;
    ADD_FAILURE() << "no call " << prefix;
    return -1;
  }
  std::vector<std::string> allCalls() const {
    std::vector<std::string> result;
    for (const auto& call : device->calls()) result.push_back(call.what);
    return result;
  }
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const auto& call : device->calls())
      if (call.what.rfind("text ", 0) == 0) result.push_back(call.what.substr(5));
    return result;
  }

  std::optional<FakeKeyerDevice> device;
};

TEST_F(TextKeyerOnDeviceTest, OpenKeyerGivesAPortWithADeviceToTheTextKeyer) {
  platform::FakeKeyerDevice other(fake, echoingTraits());
  fake.setKeyerDevice(2, &other);
  openKeyer(2);
  EXPECT_NE(dynamic_cast<TextKeyer*>(&keyer()), nullptr);
  EXPECT_EQ(fake.lineChanges().back().state, LineState::Idle);
  openKeyer(1);
  EXPECT_NE(dynamic_cast<SoftwareKeyer*>(&keyer()), nullptr);
  fake.setKeyerDevice(2, nullptr);
}

TEST_F(TextKeyerOnDeviceTest, EveryKindOfDeviceKeysTheMessageAndTheSendEndsWhenItIsKeyed) {
  contest::state.soundOn = true;
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    openWith(kind.traits);
    send("CQ TEST $");
    EXPECT_EQ(device->keyedText(), "CQ TEST QQ0XYZ");
    EXPECT_EQ(device->faults(), std::vector<std::string>{});
    EXPECT_TRUE(fake.tones().empty()) << "the program's own sidetone stays silent";
    EXPECT_TRUE(marks().empty()) << "no line is keyed";
    ASSERT_FALSE(device->keyed().empty());
    std::int64_t keyedEnd = device->keyed().back().endMicros;
    EXPECT_GE(idleAt(), keyedEnd);
    EXPECT_LE(idleAt(), keyedEnd + 2 * kMs) << "the device's report ends the send";
    EXPECT_EQ(fake.lineChanges().front().state, LineState::Ptt);
    // The speed and the lead were told at open; a send repeats neither.
    for (const std::string& call : device->callsWithout("text"))
      EXPECT_EQ(call.rfind("ptt ", 0), 0u) << call;
    EXPECT_FALSE(device->pttHeld());
    EXPECT_EQ(console::attributeAt(54, 3) & 0x0F, 7) << "the lamp is off when the text is done";
  }
}

TEST_F(TextKeyerOnDeviceTest, HalfBaudGoesInOneBufferWithAQueuedSpeedWhereTheDeviceTakesIt) {
  contest::state.halfBaud = true;  // 20 ms: 60 WPM, the own call at 30 ms: 40 WPM
  openWith(echoingTraits());
  send("CQ TEST $ CQ");
  EXPECT_EQ(device->callsWithout("text"),
            (std::vector<std::string>{"speed 60", "queue 40", "queue 60"}));
  std::string speeds;
  for (const auto& keyed : device->keyed()) speeds += keyed.wpm == 60 ? 'h' : 'F';
  EXPECT_EQ(device->keyedText(), "CQ TEST QQ0XYZ CQ");
  EXPECT_EQ(speeds, "hhhhhhhhFFFFFFFhh");
  EXPECT_EQ(device->faults(), std::vector<std::string>{});
}

TEST_F(TextKeyerOnDeviceTest, AReplyingDeviceGetsAWordAtATimeUnderOnePttEachAfterThePrevious) {
  contest::state.halfBaud = true;
  openWith(textReplyTraits());
  std::int64_t start = fake.nowMicros();
  send("CQ TEST $ CQ");
  EXPECT_EQ(allCalls(),
            (std::vector<std::string>{"ptt on", "speed 60", "text CQ ", "text TEST ", "speed 40",
                                      "text QQ0XYZ ", "speed 60", "text CQ", "ptt off"}));
  // PTT held by the program leads the first word by the lead.
  EXPECT_EQ(callTime("text", 0), start + 50 * kMs);
  // Each word after the last character of the one before, its word gap included.
  const auto& keyed = device->keyed();
  ASSERT_EQ(keyed.size(), 17u);
  for (auto [text, lastOfBefore] : {std::pair{1, 2}, {2, 7}, {3, 14}}) {
    EXPECT_GE(callTime("text", text), keyed[lastOfBefore].endMicros) << text;
    EXPECT_LE(callTime("text", text), keyed[lastOfBefore].endMicros + 1 * kMs) << text;
  }
  EXPECT_EQ(keyed[8].wpm, 40);
  EXPECT_EQ(callTime("ptt off"), idleAt());
  EXPECT_EQ(device->faults(), std::vector<std::string>{});
}

TEST_F(TextKeyerOnDeviceTest, ASilentDeviceGetsAWordAtATimePacedByTheProgramsClock) {
  openWith(silentTraits());
  std::int64_t start = fake.nowMicros();
  send("CQ TEST $");
  EXPECT_EQ(texts(), (std::vector<std::string>{"CQ ", "TEST ", "QQ0XYZ"}));
  EXPECT_EQ(callTime("text", 0), start);
  EXPECT_EQ(callTime("text", 1), start + unitsMicros("CQ ", 40));
  EXPECT_EQ(callTime("text", 2), start + unitsMicros("CQ TEST ", 40));
  EXPECT_EQ(idleAt(), start + unitsMicros("CQ TEST QQ0XYZ", 40));
  EXPECT_EQ(device->callsWithout("text"), std::vector<std::string>{}) << "its speed told at open";
}

TEST_F(TextKeyerOnDeviceTest, EscStopsTheDeviceAtOnceAndNothingMoreGoesOut) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    openWith(kind.traits);
    contest::state.halfBaud = true;  // pieces of two speeds
    std::int64_t escAt = fake.nowMicros() + 400 * kMs;
    fake.pressKey(keys::kEsc, escAt);
    send("CQ CQ TEST $ $ TEST");
    EXPECT_TRUE(sending.sendAborted);
    EXPECT_EQ(device->callsWithout("ptt").back(), "abort");
    EXPECT_FALSE(device->pttHeld());
    EXPECT_EQ(callTime("abort"), escAt);
    EXPECT_EQ(idleAt(), escAt);
    EXPECT_FALSE(device->holdsText());
    std::string keyed = device->keyedText();
    EXPECT_LT(keyed.size(), 5u) << keyed;
    EXPECT_EQ(std::string("CQ CQ").substr(0, keyed.size()), keyed);
    sending.sendAborted = false;
  }
}

TEST_F(TextKeyerOnDeviceTest, ALetterTypedIntoTheCallBeforeItGoesOutIsKeyedToo) {
  struct Case {
    Kind kind;
    const char* message;
    bool halfBaud;
    std::int64_t typedAt;
    const char* keyed;
  };
  const Case cases[] = {
      // while the second Q is keyed, the 3 already handed over
      {kKinds[0], "@ TU", false, 700 * kMs, "QQ3ABC TU"},
      // while the plain word before the call is keyed
      {kKinds[1], "TU @", true, 100 * kMs, "TU QQ3ABC"},
      {kKinds[2], "TU @", false, 100 * kMs, "TU QQ3ABC"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.name);
    openWith(c.kind.traits);
    contest::state.halfBaud = c.halfBaud;
    contest::state.callField = "QQ3AB";
    contest::entryCycle.activeField = 1;
    contest::entryCycle.cursorPos = 6;
    fake.pressKey('c', fake.nowMicros() + c.typedAt);
    send(c.message);
    EXPECT_EQ(contest::state.callField, "QQ3ABC");
    EXPECT_EQ(device->keyedText(), c.keyed);
  }
}

TEST_F(TextKeyerOnDeviceTest, AnEchoingDeviceIsKeptTwoCharactersAheadOfItsEcho) {
  openWith(echoingTraits());
  send("CQ TEST");
  ASSERT_EQ(texts().size(), 7u);
  for (std::size_t i = 2; i < texts().size(); ++i) {
    std::int64_t handed = callTime("text", static_cast<int>(i));
    EXPECT_GE(handed, device->keyed()[i - 2].endMicros) << i;
    EXPECT_LE(handed, device->keyed()[i - 1].startMicros) << i << ": held before it is due";
  }
}

TEST_F(TextKeyerOnDeviceTest, SpeedsAndLeadAreHeldToTheDevicesRange) {
  struct Case {
    std::uint16_t unitMs;
    std::uint16_t leadMs;
    int wpm;
    int lead;
  };
  KeyerTraits traits = textReplyTraits();
  traits.leadStepMs = 5;
  const Case cases[] = {
      {30, 50, 40, 50}, {22, 0, 55, 0},   {14, 7, 60, 10},  // half-baud at 22: 86 held to 60
      {96, 49, 13, 50}, {196, 51, 6, 50}, {1000, 99, 4, 50},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wpmFor(c.unitMs, traits), c.wpm) << c.unitMs;
    EXPECT_EQ(leadFor(c.leadMs, traits), c.lead) << c.leadMs;
  }
  openWith(traits);
  contest::state.dotLength = 22;
  contest::state.halfBaud = true;
  contest::state.pttDelay = 7;
  send("CQ");
  EXPECT_EQ(device->callsWithout("text"),
            (std::vector<std::string>{"lead 10", "ptt on", "speed 60", "ptt off"}));
  EXPECT_EQ(device->faults(), std::vector<std::string>{});
}

TEST_F(TextKeyerOnDeviceTest, SpeedKeysReachTheDeviceAtOnceAndTheRestFollows) {
  contest::state.halfBaud = true;
  openWith(textReplyTraits());
  std::int64_t downAt = fake.nowMicros() + 300 * kMs;
  fake.pressExtended(keys::kDown, downAt);  // 20 -> 24 ms, and the own call 30 -> 34
  send("TEST $");
  EXPECT_EQ(callTime("speed", 1), downAt);
  EXPECT_EQ(device->callsWithout("text"),
            (std::vector<std::string>{"ptt on", "speed 60", "speed 50", "speed 35", "ptt off"}));
  EXPECT_EQ(device->keyedText(), "TEST QQ0XYZ");
}

// A report later than the text's keying time and a second: the device is
// asked, and given up half a second later when it says nothing (a stopped
// daemon); one that answers keeps keying (its reports were lost).
TEST_F(TextKeyerOnDeviceTest, AnOverdueReportAsksTheDeviceAndNoAnswerLosesIt) {
  contest::state.cwKeysEnabled = true;
  for (const Kind& kind : {kKinds[0], kKinds[1]}) {
    for (bool answers : {false, true}) {
      SCOPED_TRACE(std::string(kind.name) + (answers ? ", answers" : ", silent"));
      openWith(kind.traits);
      fake.setPort(1, {"cwdaemon at 127.0.0.1 port 6789", true, ""});
      device->muteReports();
      if (answers) device->answerAsks();
      std::int64_t start = fake.nowMicros();
      fake.pressExtended(keys::kF1 + 2, start + 100 * kMs);  // queued: dropped with a lost device
      send("TEST");
      if (answers) {
        EXPECT_EQ(device->keyedText(), "TEST");
        EXPECT_NE(fake.keyerDevice(), nullptr);
        EXPECT_EQ(contest::state.pendingMessage, 3);
        EXPECT_GE(idleAt(), device->keyed().back().endMicros);
        EXPECT_EQ(device->faults(), std::vector<std::string>{});
        continue;
      }
      // The first report due: the first word (the only one) or character.
      std::int64_t due = start + 50 * kMs +
                         unitsMicros(kind.traits.report == KeyedReport::PerText ? "TEST" : "T", 40);
      EXPECT_EQ(callTime("ask"), due + 1000 * kMs);
      EXPECT_EQ(callTime("give up"), due + 1500 * kMs);
      EXPECT_EQ(idleAt(), due + 1500 * kMs);
      EXPECT_EQ(fake.keyerDevice(), nullptr);
      EXPECT_EQ(contest::state.pendingMessage, 0);
      EXPECT_EQ(console::rowText(25, 19, 50), "Key line lost: cwdaemo..ort 6789");
      fake.setKeyerDevice(1, &*device);
    }
  }
}

TEST_F(TextKeyerOnDeviceTest, KeysAreTakenWhileTheDeviceIsAskedAndEscStillStops) {
  openWith(textReplyTraits());
  device->muteReports();
  std::int64_t start = fake.nowMicros();
  std::int64_t due = start + 50 * kMs + unitsMicros("TEST", 40);
  fake.pressKey('k', due + 1200 * kMs);  // between the ask and the give-up
  fake.pressKey(keys::kEsc, due + 1300 * kMs);
  contest::state.callField = "";
  send("TEST TEST");
  EXPECT_EQ(contest::state.callField.view(), "K");
  EXPECT_EQ(idleAt(), due + 1300 * kMs);
  EXPECT_NE(fake.keyerDevice(), nullptr) << "stopped before it was given up";
}

TEST_F(TextKeyerOnDeviceTest, APaddleTouchStopsTheAutomaticCqDuringTheCallAndDuringThePause) {
  messageTexts.texts[9] = "CQ TEST $";
  contest::state.cwKeysEnabled = true;
  for (std::int64_t touchAt : {600 * kMs, 6000 * kMs}) {  // in the call, in the pause after it
    SCOPED_TRACE(touchAt);
    openWith(echoingTraits());
    std::int64_t start = fake.nowMicros();
    device->breakInAt(start + touchAt);
    ui::autoCq();
    EXPECT_TRUE(sending.sendAborted);
    EXPECT_FALSE(sending.abortOnAnyKey);
    std::vector<std::string> calls = allCalls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "text C"), 1) << "one call only";
    EXPECT_LE(fake.nowMicros(), start + touchAt + 400 * kMs);
    sending.sendAborted = false;
  }
}

TEST_F(TextKeyerOnDeviceTest, APaddleTouchBetweenMessagesDoesNotStopTheNextOne) {
  openWith(echoingTraits());
  device->breakInAt(0);
  fake.advance(100 * kMs);
  send("TEST");
  EXPECT_FALSE(sending.sendAborted);
  EXPECT_EQ(device->keyedText(), "TEST");
}

TEST_F(TextKeyerOnDeviceTest, ALostDeviceEndsTheSendAndTheSoftwareKeyerGoesOnWithoutALine) {
  contest::state.soundOn = true;
  openWith(textReplyTraits());
  fake.setPort(1, {"cwdaemon at 127.0.0.1 port 6789", true, ""});
  std::int64_t lostAt = fake.nowMicros() + 300 * kMs;
  device->loseAt(lostAt);
  send("CQ CQ CQ");
  EXPECT_EQ(idleAt(), lostAt);
  // The reason first, the target shortened to the row.
  EXPECT_EQ(console::rowText(25, 19, 50), "Key line lost: cwdaemo..ort 6789");
  EXPECT_EQ(fake.keyerDevice(), nullptr);
  EXPECT_NE(dynamic_cast<SoftwareKeyer*>(&keyer()), nullptr);

  std::size_t callsBefore = device->calls().size();
  fake.clearRecords();
  send("E");
  EXPECT_EQ(device->calls().size(), callsBefore) << "the lost device is left alone";
  EXPECT_EQ(keyedText(30), "E") << "timing goes on";
  EXPECT_FALSE(fake.tones().empty()) << "and the sidetone with it";
}

TEST_F(TextKeyerOnDeviceTest, CtrlSSwitchesTheDevicesOwnSidetoneWhereverItIsPressed) {
  contest::state.soundOn = true;
  openWith(echoingTraits());
  EXPECT_TRUE(device->sidetoneOn()) << "the device starts as the sound dialog left it";

  fake.pressKey(keys::kCtrlS, fake.nowMicros() + 100 * kMs);  // while a message is sent
  send("TEST");
  EXPECT_FALSE(contest::state.soundOn);
  EXPECT_FALSE(device->sidetoneOn());

  fake.pressKey(keys::kCtrlS);  // on the main screen
  app::dispatchKey();
  EXPECT_TRUE(device->sidetoneOn());

  fake.typeText("\x13\x1b");  // in the keyboard sender
  ui::keyboardSender();
  EXPECT_FALSE(device->sidetoneOn());
  EXPECT_EQ(device->sidetoneSwitches(), 4);
  EXPECT_TRUE(fake.tones().empty());

  // A device without a tone of its own is never told.
  openWith(silentTraits());
  fake.pressKey(keys::kCtrlS);
  app::dispatchKey();
  EXPECT_EQ(device->sidetoneSwitches(), 0);
}

TEST_F(TextKeyerOnDeviceTest, TheKeyboardSenderHandsEachCharacterOverAsItIsTyped) {
  for (const Kind& kind : kKinds) {
    SCOPED_TRACE(kind.name);
    openWith(kind.traits);
    std::int64_t start = fake.nowMicros();
    fake.pressKey('c', start + 1000 * kMs);
    fake.pressKey('q', start + 1100 * kMs);  // typed while the C is keyed
    fake.pressKey(' ', start + 1200 * kMs);
    fake.pressKey(keys::kEsc, start + 1300 * kMs);
    ui::keyboardSender();
    EXPECT_EQ(device->keyedText(), "CQ ");
    ASSERT_EQ(texts(), (std::vector<std::string>{"C", "Q", " "}));
    EXPECT_EQ(callTime("text", 0), start + 1000 * kMs);
    if (kind.traits.report != KeyedReport::None) {
      EXPECT_EQ(callTime("text", 1), start + 1100 * kMs);
    }
    EXPECT_GE(idleAt(), device->keyed().back().endMicros) << "the sender ends once keyed";
    EXPECT_EQ(device->faults(), std::vector<std::string>{});
  }
}

TEST_F(TextKeyerOnDeviceTest, AMessageFromTheKeyboardSenderFollowsTheTypedCharacters) {
  openWith(echoingTraits());
  messageTexts.texts[0] = "TEST";
  contest::state.cwKeysEnabled = true;
  std::int64_t start = fake.nowMicros();
  fake.pressKey('e', start + 100 * kMs);
  fake.pressExtended(keys::kF1, start + 110 * kMs);
  fake.pressKey(keys::kEsc, start + 5000 * kMs);  // an Esc during the message would stop it
  ui::keyboardSender();
  EXPECT_EQ(device->keyedText(), "ETEST");
  EXPECT_EQ(device->faults(), std::vector<std::string>{});
}

// PTT held on the device from the sender's open to its end, let go for a
// message sent from it (which leaves the line idle) and held again, with the
// lead before the next typed character.
TEST_F(TextKeyerOnDeviceTest, TheKeyboardSenderHoldsTheDevicesPttWhileItIsOpen) {
  for (const Kind& kind : {kKinds[0], kKinds[1]}) {
    SCOPED_TRACE(kind.name);
    openWith(kind.traits);
    messageTexts.texts[0] = "TU";
    contest::state.cwKeysEnabled = true;
    std::int64_t start = fake.nowMicros();
    fake.pressKey('c', start + 1000 * kMs);
    fake.pressKey('q', start + 1600 * kMs);
    fake.pressExtended(keys::kF1, start + 2000 * kMs);
    fake.pressKey('e', start + 5000 * kMs);
    fake.pressKey(keys::kEsc, start + 6000 * kMs);
    ui::keyboardSender();
    EXPECT_EQ(device->keyedText(), "CQTUE");
    std::vector<std::string> ptt;
    for (const auto& call : device->calls())
      if (call.what.rfind("ptt ", 0) == 0) ptt.push_back(call.what);
    // Held through the message too, let go at its end, held again for the E.
    EXPECT_EQ(ptt, (std::vector<std::string>{"ptt on", "ptt off", "ptt on", "ptt off"}));
    EXPECT_EQ(callTime("ptt on"), start) << "PTT on as the sender opens";
    EXPECT_EQ(callTime("text E"), callTime("ptt on", 1) + 50 * kMs)
        << "the lead again before the typed character";
    EXPECT_FALSE(device->pttHeld());
    EXPECT_EQ(device->faults(), std::vector<std::string>{});
  }
}

TEST_F(TextKeyerOnDeviceTest, ALostKeyerIsOpenedAgainByTheNextMessageKeyOnce) {
  contest::state.cwKeysEnabled = true;
  openWith(textReplyTraits());
  fake.setPort(1, {"cwdaemon at 127.0.0.1 port 6789", true, ""});
  device->loseAt(fake.nowMicros());
  send("E");
  ASSERT_EQ(fake.keyerDevice(), nullptr);
  EXPECT_EQ(console::rowText(25, 19, 50), "Key line lost: cwdaemo..ort 6789");

  // Still gone: one try per message key, the loss told again.
  console::openPanel(19, 25, 51, 25, 1, 7);
  ui::sendMessage("E");
  EXPECT_EQ(fake.reopenTries(), 1);
  EXPECT_EQ(console::rowText(25, 19, 50), "Key line lost: cwdaemo..ort 6789");
  EXPECT_NE(dynamic_cast<SoftwareKeyer*>(&keyer()), nullptr);

  // Back: the text keyer has it again, set as the program is.
  FakeKeyerDevice back(fake, textReplyTraits());
  fake.setReopenedKeyer(&back);
  contest::state.dotLength = 24;
  ui::sendMessage("E");
  EXPECT_EQ(fake.reopenTries(), 2);
  EXPECT_EQ(console::rowText(25, 19, 50), "Key line back: cwdaemo..ort 6789");
  EXPECT_NE(dynamic_cast<TextKeyer*>(&keyer()), nullptr);
  EXPECT_EQ(back.keyedText(), "E");
  EXPECT_EQ(back.calls().front().what, "speed 50");
  ui::sendMessage("E");
  EXPECT_EQ(fake.reopenTries(), 2) << "nothing lost, nothing tried";
  fake.setKeyerDevice(1, nullptr);
}

}  // namespace
}  // namespace kori::cw
