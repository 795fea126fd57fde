// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori keying a trace key line: a function key's message comes
// out in the trace as exactly that Morse, between PTT and idle, Esc stops
// a long message on a character boundary, and in run mode Enter sends the
// message each step of a QSO calls for.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/terminal_session.h"
#include "e2e/trace_reading.h"
#include "platform/linux/key_lines/trace_format.h"
#include "support/morse_code.h"

namespace kori::testing {
namespace {

constexpr char kTrace[] = "keying.trace";

class KeyingEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    // Only COM1 keys, and only into the trace file.
    session.writeFile("Ports.lst",
                      "COM1 trace:keying.trace\nCOM2 none\nCOM3 none\nCOM4 none\n"
                      "LPT1 none\nLPT2 none\n");
    session.writeFile("ZT_KORI.ini", "QQ0XYZ\r\n1\r\n30\r\n5030\r\n");
    session.writeFile("Texts.lst",
                      "F1:  CQ TEST $\r\nF2:  CQ CQ CQ CQ CQ CQ\r\nF3:\r\nF4:\r\nF5:\r\n"
                      "F6:\r\nF7:\r\nF8:\r\nF9:\r\nF10:\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
  }

  // Answers the start-up dialogs up to the main screen.
  void startToMainScreen() {
    session.start();
    ASSERT_TRUE(session.answerStartUpToMainScreen()) << session.screenText();
  }

  std::vector<TraceLine> traceWhen(const std::function<bool(const std::vector<TraceLine>&)>& done) {
    return testing::traceWhen(session, kTrace, done);
  }

  // The trace once the line is idle again after at least `downs` key-downs.
  std::vector<TraceLine> traceAfterSend(std::size_t downs) {
    return traceWhen([downs](const std::vector<TraceLine>& lines) {
      return keyDowns(lines) >= downs && !lines.empty() && lines.back().state == "IDLE";
    });
  }

  TerminalSession session;
};

TEST_F(KeyingEndToEnd, AFunctionKeySendsItsMessageBetweenPttAndIdle) {
  startToMainScreen();
  std::vector<TraceLine> opened = parseTrace(session.readFile(kTrace));
  ASSERT_EQ(opened.size(), 1u) << session.readFile(kTrace);
  EXPECT_EQ(opened[0].state, "IDLE");

  session.sendKey(TerminalSession::NamedKey::kF1);
  std::vector<TraceLine> lines = traceAfterSend(1);
  std::vector<TraceLine> sent(lines.begin() + 1, lines.end());
  ASSERT_GE(sent.size(), 3u) << session.readFile(kTrace);
  EXPECT_EQ(sent.front().state, "PTT");
  EXPECT_EQ(sent[1].state, "KEY");  // the lead time passes on PTT alone
  EXPECT_EQ(sent.back().state, "IDLE");
  for (std::size_t i = 1; i + 1 < sent.size(); ++i)
    EXPECT_EQ(sent[i].state, i % 2 == 1 ? "KEY" : "PTT") << i;
  EXPECT_EQ(decodeTrace(sent, 30000), "CQ TEST QQ0XYZ");

  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("(Y/N)")) << session.screenText();
  session.send("y");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

TEST_F(KeyingEndToEnd, EscStopsALongMessageOnACharacterBoundary) {
  startToMainScreen();
  const std::string message = "CQ CQ CQ CQ CQ CQ";
  session.sendKey(TerminalSession::NamedKey::kF2);
  // Esc once the second CQ is under way.
  std::vector<TraceLine> before =
      traceWhen([](const std::vector<TraceLine>& lines) { return keyDowns(lines) >= 10; });
  ASSERT_GE(keyDowns(before), 10u) << session.readFile(kTrace);
  session.sendKey(TerminalSession::NamedKey::kEsc);
  std::vector<TraceLine> lines = traceAfterSend(10);
  ASSERT_EQ(lines.back().state, "IDLE") << session.readFile(kTrace);
  std::string keyed = decodeTrace(std::vector<TraceLine>(lines.begin() + 1, lines.end()), 30000);
  ASSERT_FALSE(keyed.empty());
  EXPECT_LT(keyed.size(), message.size()) << keyed;
  EXPECT_EQ(message.substr(0, keyed.size()), keyed) << "a character was cut short";
  EXPECT_NE(keyed.back(), ' ');
  // Nothing is keyed after the idle line.
  session.settle(300);
  EXPECT_EQ(parseTrace(session.readFile(kTrace)).size(), lines.size());
}

// Run mode read from the settings: Enter calls CQ, answers a call with the
// exchange, and thanks and logs once the number is in.
class RunModeEndToEnd : public KeyingEndToEnd {
 protected:
  void SetUp() override {
    KeyingEndToEnd::SetUp();
    session.writeFile("ZT_KORI.ini", "QQ0XYZ\r\n1\r\n30\r\n5030\r\n1\r\n");
    session.writeFile("Texts.lst",
                      "F1:  CQ $\r\nF2:\r\nF3:\r\nF4:\r\nF5:\r\nF6:\r\nF7:\r\nF8:\r\nF9:\r\n"
                      "F10:\r\nIns:  @ 5NN\r\n + :  TU\r\n - :\r\n \\ :\r\n");
  }

  // Presses Enter and reads back what the line keyed for it.
  std::string keyedForEnter() {
    const std::size_t before = parseTrace(session.readFile(kTrace)).size();
    const std::size_t downs = keyDowns(parseTrace(session.readFile(kTrace)));
    session.sendKey(TerminalSession::NamedKey::kEnter);
    std::vector<TraceLine> lines = traceAfterSend(downs + 1);
    if (lines.size() <= before) return {};
    return decodeTrace(
        std::vector<TraceLine>(lines.begin() + static_cast<std::ptrdiff_t>(before), lines.end()),
        30000);
  }
};

TEST_F(RunModeEndToEnd, EnterSendsEachStepOfAQsoAndLogsIt) {
  startToMainScreen();
  EXPECT_EQ(session.textAt(5, 31, 16), "RUN: Enter sends") << session.screenText();

  EXPECT_EQ(keyedForEnter(), "CQ QQ0XYZ");
  session.sendText("qq3abc");
  ASSERT_TRUE(session.waitForTextAt(23, 17, "QQ3ABC")) << session.screenText();
  EXPECT_EQ(keyedForEnter(), "QQ3ABC 5NN");
  session.sendText("599");  // into the number field, where the exchange left the cursor
  ASSERT_TRUE(session.waitForTextAt(23, 35, "599")) << session.screenText();
  EXPECT_EQ(keyedForEnter(), "TU");
  ASSERT_TRUE(session.waitFor([this] {
    return session.readFile("QQ0XYZ.log").find("QQ3ABC") != std::string::npos;
  })) << session.readFile("QQ0XYZ.log");
  ASSERT_TRUE(session.waitForTextAt(23, 17, "            ")) << session.screenText();

  // Through search and pounce to off again, and the settings keep it so: four
  // lines as before.
  session.sendAlt('m');
  ASSERT_TRUE(session.waitForTextAt(5, 31, "S&P: Enter sends")) << session.screenText();
  session.sendAlt('m');
  ASSERT_TRUE(session.waitForTextAt(5, 31, "                ")) << session.screenText();
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("(Y/N)")) << session.screenText();
  session.send("y");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
  EXPECT_EQ(session.readFile("ZT_KORI.ini"), "QQ0XYZ\r\n1\r\n30\r\n5030\r\n");
}

TEST_F(KeyingEndToEnd, TheKeyersSpeedAndSoundFollowTheirKeys) {
  startToMainScreen();
  EXPECT_EQ(session.textAt(1, 41, 23), "40 WPM 30 ms      SOUND") << session.screenText();
  session.sendKey(TerminalSession::NamedKey::kUp);
  EXPECT_TRUE(session.waitForTextAt(1, 41, "46 WPM 26 ms")) << session.screenText();
  session.sendCtrl('s');
  EXPECT_TRUE(session.waitForTextAt(1, 59, " MUTE")) << session.screenText();
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("(Y/N)")) << session.screenText();
  session.send("y");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

}  // namespace
}  // namespace kori::testing
