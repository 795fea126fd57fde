// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori keying through a Winkeyer: the fake chip runs in the test
// process on a pseudo-terminal that Ports.lst names as the chip's device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <functional>
#include <string>

#include "e2e/terminal_session.h"
#include "support/fake_winkeyer.h"

namespace kori::testing {
namespace {

using ::testing::IsEmpty;
using Kind = FakeWinkeyer::EventKind;

// The settings' dot length of 30 ms is 40 WPM; half-baud's 20 ms is 60 WPM.
constexpr int kFullWpm = 40;
constexpr int kHalfBaudWpm = 60;
constexpr char kLongMessage[] = "CQ CQ CQ CQ CQ CQ";

class WinkeyerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    session.writeFile("Ports.lst", "COM1 winkeyer:" + fake.deviceName() +
                                       "\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\nLPT2 none\n");
    session.writeFile("ZT_KORI.ini", "QQ3ABC\r\n1\r\n30\r\n5030\r\n");
    session.writeFile("Texts.lst", std::string("F1:  TEST $\r\nF2:  ") + kLongMessage +
                                       "\r\nF3:\r\nF4:\r\nF5:\r\nF6:\r\nF7:\r\nF8:\r\nF9:\r\n"
                                       "F10: CQ\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
  }

  void TearDown() override { EXPECT_THAT(fake.violations(), IsEmpty()); }

  void startToMainScreen() {
    session.start();
    ASSERT_TRUE(session.answerStartUpToMainScreen()) << session.screenText();
    ASSERT_TRUE(until([&] { return fake.isOpen(); })) << session.screenText();
    session.settle();
  }

  // Waits while the program runs on, its terminal read every few ms: the
  // screen stays still while the chip keys, so output would not wake a wait.
  bool until(const std::function<bool()>& condition, int timeoutMs = 10000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!condition()) {
      if (std::chrono::steady_clock::now() >= deadline) return false;
      session.pump(2);
    }
    return true;
  }

  bool sentAndReleased(const std::string& text) {
    return until([&] { return fake.keyedText() == text && !fake.pttOn(); });
  }

  void quit() {
    session.sendAlt('x');
    ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
    session.sendText("Y");
    ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.exitedWith(0)) << status.describe();
  }

  // Whether the chip was left stopped: buffer cleared, then host close, PTT off.
  void expectChipGivenBack() {
    ASSERT_TRUE(until([&] { return !fake.isOpen(); }, 3000));
    EXPECT_FALSE(fake.pttOn());
    EXPECT_FALSE(fake.keyDown());
    auto events = fake.events();
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[events.size() - 2].kind, Kind::Cleared);
    EXPECT_EQ(events.back().kind, Kind::HostClose);
  }

  // The chip cut off as `cut` does while it keys a long message: the loss is
  // told within 4 s, and the program goes on to its quit.
  void expectLostWithinTheBound(const std::function<void()>& cut) {
    startToMainScreen();
    session.sendKey(TerminalSession::NamedKey::kF2);
    ASSERT_TRUE(until([&] { return fake.keyed().size() >= 2; })) << fake.keyedText();
    cut();
    auto from = std::chrono::steady_clock::now();
    EXPECT_TRUE(session.waitForText("Key line lost", 6000)) << session.screenText();
    EXPECT_LT(std::chrono::steady_clock::now() - from, std::chrono::seconds(4));
    quit();
  }

  FakeWinkeyer fake;
  TerminalSession session;
};

TEST_F(WinkeyerEndToEnd, AFunctionKeySendsExactlyItsMessage) {
  startToMainScreen();
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(sentAndReleased("TEST QQ3ABC")) << fake.keyedText();
  for (const auto& keyed : fake.keyed()) EXPECT_EQ(keyed.wpm, kFullWpm) << keyed.character;
  EXPECT_EQ(fake.count(Kind::PttOn), 1);
  quit();
  expectChipGivenBack();
}

TEST_F(WinkeyerEndToEnd, HalfBaudWordsAndTheOwnCallGoWithTheirSpeedsInOneText) {
  startToMainScreen();
  session.send("*");
  session.settle();
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(sentAndReleased("TEST QQ3ABC")) << fake.keyedText();
  std::string speeds;
  for (const auto& keyed : fake.keyed())
    if (keyed.character != ' ')
      speeds += keyed.wpm == kHalfBaudWpm ? 'h' : keyed.wpm == kFullWpm ? 'f' : '?';
  EXPECT_EQ(speeds, "hhhhffffff");
  // One transmission, the full speed travelling in the buffer with the call.
  EXPECT_EQ(fake.count(Kind::PttOn), 1);
  std::vector<std::uint8_t> bytes = fake.received();
  const std::uint8_t bufferedFull[] = {0x1C, kFullWpm};
  EXPECT_NE(
      std::search(bytes.begin(), bytes.end(), std::begin(bufferedFull), std::end(bufferedFull)),
      bytes.end());
  quit();
}

TEST_F(WinkeyerEndToEnd, UpDuringAMessageSpeedsUpWhatIsStillToCome) {
  startToMainScreen();
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(until([&] { return fake.keyed().size() >= 2; })) << fake.keyedText();
  session.sendKey(TerminalSession::NamedKey::kUp);
  ASSERT_TRUE(sentAndReleased(kLongMessage)) << fake.keyedText();
  EXPECT_GT(fake.speed(), kFullWpm);
  EXPECT_EQ(fake.keyed().front().wpm, kFullWpm);
  EXPECT_GT(fake.keyed().back().wpm, kFullWpm);
  quit();
}

TEST_F(WinkeyerEndToEnd, EscStopsALongMessageAtOnce) {
  startToMainScreen();
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(until([&] { return fake.keyed().size() >= 2; })) << fake.keyedText();
  session.sendKey(TerminalSession::NamedKey::kEsc);
  ASSERT_TRUE(until([&] { return fake.count(Kind::Cleared) >= 1 && !fake.pttOn(); }))
      << fake.keyedText();
  session.settle(300);
  EXPECT_LT(fake.keyedText().size(), std::string(kLongMessage).size()) << fake.keyedText();
  EXPECT_EQ(fake.buffered(), 0u);
  quit();
  expectChipGivenBack();
}

TEST_F(WinkeyerEndToEnd, ThePaddleStopsAMessageAsEscDoes) {
  startToMainScreen();
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(until([&] { return fake.keyed().size() >= 2; })) << fake.keyedText();
  fake.breakIn();
  session.settle(300);
  std::string afterBreakIn = fake.keyedText();
  session.settle(300);
  EXPECT_EQ(fake.keyedText(), afterBreakIn);
  EXPECT_LT(afterBreakIn.size(), std::string(kLongMessage).size());
  EXPECT_FALSE(fake.pttOn());
  // A noisy line that stops every message is seen.
  EXPECT_TRUE(session.waitForText("Stopped by the paddle")) << session.screenText();
  // The program is back at the main screen: the next message keys.
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(sentAndReleased(afterBreakIn + "TEST QQ3ABC")) << fake.keyedText();
  quit();
}

TEST_F(WinkeyerEndToEnd, ThePaddleInTheAutomaticCqPauseEndsTheAutomaticCq) {
  startToMainScreen();
  session.sendKey(TerminalSession::NamedKey::kF10);
  ASSERT_TRUE(sentAndReleased("CQ")) << fake.keyedText();
  fake.breakIn();
  // The pause is 3 s: a call after it would have started by now.
  EXPECT_FALSE(until([&] { return fake.count(Kind::PttOn) > 1; }, 4500));
  EXPECT_EQ(fake.keyedText(), "CQ");
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(sentAndReleased("CQTEST QQ3ABC")) << fake.keyedText();
  quit();
}

TEST_F(WinkeyerEndToEnd, CtrlSSwitchesTheChipsOwnSidetone) {
  startToMainScreen();
  ASSERT_TRUE(until([&] { return fake.sidetoneOn(); }));
  session.sendCtrl('s');
  EXPECT_TRUE(until([&] { return !fake.sidetoneOn(); }));
  session.sendCtrl('s');
  EXPECT_TRUE(until([&] { return fake.sidetoneOn(); }));
  quit();
}

TEST_F(WinkeyerEndToEnd, TheKeyboardSenderSendsEachCharacterAsTyped) {
  startToMainScreen();
  session.sendAlt('k');
  ASSERT_TRUE(session.waitForText("KEYBOARD SENDER")) << session.screenText();
  session.send("A");
  ASSERT_TRUE(until([&] { return fake.keyedText() == "A"; })) << fake.keyedText();
  session.settle(300);  // PTT held between the typed characters
  EXPECT_TRUE(fake.pttOn());
  session.send("B");
  ASSERT_TRUE(until([&] { return fake.keyedText() == "AB"; })) << fake.keyedText();
  session.sendKey(TerminalSession::NamedKey::kEsc);
  ASSERT_TRUE(session.waitForText("CW FUNCs SENDER")) << session.screenText();
  EXPECT_TRUE(until([&] { return !fake.pttOn(); }, 1000));
  EXPECT_EQ(fake.count(Kind::PttOn), 1) << "PTT on once for the whole sender";
  quit();
}

TEST_F(WinkeyerEndToEnd, AChipUnpluggedDuringAMessageIsToldLostWithinTheBound) {
  expectLostWithinTheBound([&] { fake.hangUp(); });
}

TEST_F(WinkeyerEndToEnd, AChipThatFallsSilentWhileItHoldsTextIsToldLostWithinTheBound) {
  expectLostWithinTheBound([&] { fake.goSilent(); });
}

TEST_F(WinkeyerEndToEnd, AnUnpluggedChipIsDroppedAndTheProgramGoesOn) {
  startToMainScreen();
  fake.hangUp();
  session.sendKey(TerminalSession::NamedKey::kF1);
  EXPECT_TRUE(session.waitForText("Key line lost")) << session.screenText();
  session.sendText("QQ9XYZ");
  EXPECT_TRUE(session.waitForText("QQ9XYZ")) << session.screenText();
  quit();
}

TEST_F(WinkeyerEndToEnd, SigtermWhileKeyingGivesTheChipBack) {
  startToMainScreen();
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(until([&] { return fake.keyed().size() >= 1; })) << fake.keyedText();
  session.signal(SIGTERM);
  session.waitExit();
  expectChipGivenBack();
}

}  // namespace
}  // namespace kori::testing
