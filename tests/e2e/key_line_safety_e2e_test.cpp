// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori on a trace key line, where keying by mistake would hurt:
// Esc stopping a fast automatic CQ never cuts a key-down short, the keyboard
// sender raises PTT the lead before its first element (also after a stored
// message), and a trace target naming the log is refused with the log kept.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/terminal_session.h"
#include "e2e/trace_reading.h"
#include "log/log_fixture.h"
#include "platform/linux/key_lines/trace_format.h"

namespace kori::testing {
namespace {

constexpr char kTrace[] = "keying.trace";
constexpr std::int64_t kDotMicros = 20000;
// The keyer sets a key-up early by the machine's usual wake-up lateness, so a
// key-down may come out short by that wake-up's jitter, never by more.
constexpr std::int64_t kWakeJitterMicros = 250;
constexpr std::int64_t kLeadMicros = 50000;

// The lengths of the key-downs that have ended.
std::vector<std::int64_t> keyDownLengths(const std::vector<TraceLine>& lines) {
  std::vector<std::int64_t> lengths;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i].state == "KEY") lengths.push_back(lines[i + 1].micros - lines[i].micros);
  return lengths;
}

class KeyLineSafetyEndToEnd : public ::testing::Test {
 protected:
  static TerminalSession::Options options() {
    TerminalSession::Options options;
    options.environment = {"ESCDELAY=100"};
    return options;
  }

  void SetUp() override {
    session.writeFile("Ports.lst",
                      "COM1 trace:keying.trace\nCOM2 none\nCOM3 none\nCOM4 none\n"
                      "LPT1 none\nLPT2 none\n");
    // A 20 ms dot, the lead 50 ms, one second between the automatic calls.
    session.writeFile("ZT_KORI.ini", "QQ0XYZ\r\n1\r\n20\r\n5010\r\n");
    session.writeFile("Texts.lst",
                      "F1:  CQ TEST $\r\nF2:\r\nF3:  TU\r\nF4:\r\nF5:\r\nF6:\r\nF7:\r\nF8:\r\n"
                      "F9:\r\nF10: CQ TEST QQ0XYZ TEST\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
  }

  void startToMainScreen(bool logFound = false) {
    session.start();
    ASSERT_TRUE(session.answerStartUpToPortDialog(logFound)) << session.screenText();
    portDialog = session.screenText();
    session.send("\r");  // COM1 from the settings
    ASSERT_TRUE(session.waitForText("CW FUNCs SENDER")) << session.screenText();
    session.settle();
  }

  // Polls the trace until `done` holds for it: the screen stays still while
  // a message is keyed, so waiting for output would not see the file grow.
  std::vector<TraceLine> traceWhen(const std::function<bool(const std::vector<TraceLine>&)>& done,
                                   int timeoutMs = 30000) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<TraceLine> lines = parseTrace(session.readFile(kTrace));
    while (!done(lines) && std::chrono::steady_clock::now() < deadline) {
      session.pump(1);
      lines = parseTrace(session.readFile(kTrace));
    }
    return lines;
  }

  std::vector<TraceLine> traceIdleAfter(std::size_t downs) {
    return traceWhen([downs](const std::vector<TraceLine>& lines) {
      return keyDowns(lines) >= downs && !lines.empty() && lines.back().state == "IDLE";
    });
  }

  // Reads the program's output for a while: the clock on the screen never
  // lets it settle for long.
  void pass(int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) session.pump(10);
  }

  void quit() {
    session.sendAlt('x');
    ASSERT_TRUE(session.waitForText("(Y/N)")) << session.screenText();
    session.send("y");
    EXPECT_TRUE(session.waitExit().exitedWith(0));
  }

  std::vector<std::int64_t> escAtSeveralMoments();

  TerminalSession session{options()};
  std::string portDialog;
};

// Starts the automatic CQ again and again and stops each run with Esc after
// so many key-downs of the call and so many milliseconds more: inside dots,
// dashes and the gaps between them. Returns the key-down lengths of all runs.
std::vector<std::int64_t> KeyLineSafetyEndToEnd::escAtSeveralMoments() {
  struct Moment {
    std::size_t afterDowns;
    int moreMs;
  };
  const Moment moments[] = {{1, 0}, {2, 7},  {3, 13},  {5, 3},  {6, 21},
                            {8, 9}, {9, 30}, {11, 17}, {12, 1}, {12, 41}};
  for (const Moment& moment : moments) {
    std::size_t before = keyDowns(parseTrace(session.readFile(kTrace)));
    session.sendKey(TerminalSession::NamedKey::kF10);
    std::vector<TraceLine> lines = traceWhen([&](const std::vector<TraceLine>& now) {
      return keyDowns(now) >= before + moment.afterDowns;
    });
    EXPECT_GE(keyDowns(lines), before + moment.afterDowns) << session.readFile(kTrace);
    pass(moment.moreMs);
    session.sendKey(TerminalSession::NamedKey::kEsc);
    lines = traceIdleAfter(before + moment.afterDowns);
    EXPECT_EQ(lines.back().state, "IDLE") << session.readFile(kTrace);
    // The automatic CQ has ended: nothing more is keyed.
    pass(300);
    EXPECT_EQ(keyDowns(parseTrace(session.readFile(kTrace))), keyDowns(lines))
        << "Esc after " << moment.afterDowns << " key-downs did not stop the calls";
  }
  return keyDownLengths(parseTrace(session.readFile(kTrace)));
}

TEST_F(KeyLineSafetyEndToEnd, EscStoppingAFastAutomaticCqNeverCutsAKeyDownShort) {
  startToMainScreen();
  std::vector<std::int64_t> lengths = escAtSeveralMoments();
  ASSERT_GE(lengths.size(), 10u);
  for (std::size_t i = 0; i < lengths.size(); ++i)
    EXPECT_GE(lengths[i], kDotMicros - kWakeJitterMicros)
        << "key-down " << i << " of " << session.readFile(kTrace);
  quit();
}

// Nor is one stretched: the terminal read never waits out the Esc delay
// inside the keyer's sleep.
TEST_F(KeyLineSafetyEndToEnd, EscStoppingAFastAutomaticCqBendsNoKeyDown) {
  startToMainScreen();
  std::vector<std::int64_t> lengths = escAtSeveralMoments();
  ASSERT_GE(lengths.size(), 10u);
  // A dot or a dash, late only by the machine's wake-up (a few milliseconds
  // at most on a loaded machine).
  constexpr std::int64_t kSlack = 10000;
  for (std::size_t i = 0; i < lengths.size(); ++i) {
    bool dot = lengths[i] >= kDotMicros - kWakeJitterMicros && lengths[i] <= kDotMicros + kSlack;
    bool dash =
        lengths[i] >= 3 * kDotMicros - kWakeJitterMicros && lengths[i] <= 3 * kDotMicros + kSlack;
    EXPECT_TRUE(dot || dash) << "key-down " << i << " of " << lengths[i] << " us in "
                             << session.readFile(kTrace);
  }
  quit();
}

TEST_F(KeyLineSafetyEndToEnd, TheKeyboardSendersFirstKeyComesTheLeadAfterPttAlsoAfterAMessage) {
  startToMainScreen();
  std::size_t opened = parseTrace(session.readFile(kTrace)).size();
  session.sendAlt('k');
  ASSERT_TRUE(session.waitForText("KEYBOARD SENDER")) << session.screenText();
  session.settle();
  session.send("e");
  std::vector<TraceLine> lines = traceWhen([opened](const std::vector<TraceLine>& now) {
    return keyDowns(now) >= 1 && now.size() > opened + 2;
  });
  session.sendKey(TerminalSession::NamedKey::kF3);  // TU: 4 key-downs, then the line idle
  lines = traceIdleAfter(1 + 4);
  pass(200);
  session.send("e");
  lines = traceWhen([](const std::vector<TraceLine>& now) {
    return keyDowns(now) >= 6 && now.back().state != "KEY";
  });
  session.sendKey(TerminalSession::NamedKey::kEsc);
  lines = traceIdleAfter(6);

  // Every key-down follows PTT, and the first after PTT went on comes the
  // lead after it.
  std::vector<TraceLine> sent(lines.begin() + static_cast<std::ptrdiff_t>(opened), lines.end());
  ASSERT_FALSE(sent.empty()) << session.readFile(kTrace);
  std::int64_t pttOnAt = -1;
  std::string previous = "IDLE";
  std::size_t firstKeys = 0;
  for (const TraceLine& line : sent) {
    if (line.state == "PTT" && previous == "IDLE") pttOnAt = line.micros;
    if (line.state == "KEY") {
      ASSERT_NE(previous, "IDLE") << "KEY straight after IDLE in " << session.readFile(kTrace);
      if (pttOnAt >= 0) {
        EXPECT_GE(line.micros - pttOnAt, kLeadMicros) << session.readFile(kTrace);
        ++firstKeys;
        pttOnAt = -1;
      }
    }
    previous = line.state;
  }
  EXPECT_EQ(firstKeys, 2u) << "the sender's first key and the first after the message: "
                           << session.readFile(kTrace);
  quit();
}

TEST_F(KeyLineSafetyEndToEnd, ATraceTargetNamingTheLogIsRefusedAndTheLogKept) {
  session.writeFile("Ports.lst",
                    "COM1 trace:qq0xyz.LOG\nCOM2 none\nCOM3 none\nCOM4 none\n"
                    "LPT1 none\nLPT2 none\n");
  std::vector<std::string> log = headerFor("QQ0XYZ", "QQ  ");
  log.push_back(writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "001", "023"));
  session.writeFile("QQ0XYZ.log", joinCrLf(log));
  startToMainScreen(/*logFound=*/true);
  EXPECT_NE(portDialog.find("trace:qq0xyz.LOG not available"), std::string::npos) << portDialog;
  EXPECT_NE(portDialog.find("one of the program's own files"), std::string::npos) << portDialog;

  session.sendKey(TerminalSession::NamedKey::kF3);  // keys nothing, but the lead and TU
  pass(1000);
  std::string kept = session.readFile("QQ0XYZ.log");
  EXPECT_NE(kept.find("QQ3ABC"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("IDLE"), std::string::npos) << kept;
  EXPECT_EQ(kept.find("KEY"), std::string::npos) << kept;
  quit();
  EXPECT_NE(session.readFile("QQ0XYZ.log").find("QQ3ABC"), std::string::npos);
}

}  // namespace
}  // namespace kori::testing
