// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori keying the rig's own keyer through hamlib: the real
// rigctld serving hamlib's dummy rig on a loopback port, whose log shows
// every request, and the dummy rig in process.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/daemon_keying.h"
#include "e2e/terminal_session.h"
#include "support/daemon_process.h"
#include "support/delay_proxy.h"

namespace kori::testing {
namespace {

// The long message of F2 in words.
constexpr int kLongMessageWords = 9;

// A request as rigctld logged it: rigctl(d): b 'currVFO' ' TEST' '' ''
struct RigRequest {
  char command = 0;
  std::string argument;  // b: the text; L: the level's value
};

std::vector<RigRequest> rigRequests(const std::string& log) {
  std::vector<RigRequest> requests;
  std::istringstream lines(log);
  const std::string marker = "rigctl(d): ";
  for (std::string line; std::getline(lines, line);) {
    std::size_t at = line.find(marker);
    if (at == std::string::npos || at + marker.size() >= line.size()) continue;
    std::vector<std::string> quotedParts;
    for (std::size_t open = line.find('\'', at); open != std::string::npos;) {
      std::size_t close = line.find('\'', open + 1);
      if (close == std::string::npos) break;
      quotedParts.push_back(line.substr(open + 1, close - open - 1));
      open = line.find('\'', close + 1);
    }
    RigRequest request;
    request.command = line[at + marker.size()];
    if (request.command == 'b' && quotedParts.size() > 1) request.argument = quotedParts[1];
    if (request.command == 'L' && quotedParts.size() > 2 && quotedParts[1] == "KEYSPD")
      request.argument = quotedParts[2];
    if (request.command == 'L' && request.argument.empty()) continue;
    requests.push_back(request);
  }
  return requests;
}

// The words of every text the rig was given, in order.
std::vector<std::string> wordsSent(const std::vector<RigRequest>& requests) {
  std::vector<std::string> words;
  for (const RigRequest& request : requests) {
    if (request.command != 'b') continue;
    std::istringstream text(request.argument);
    for (std::string word; text >> word;) words.push_back(word);
  }
  return words;
}

std::string joined(const std::vector<std::string>& words) {
  std::string text;
  for (const std::string& word : words) text += (text.empty() ? "" : " ") + word;
  return text;
}

class RigctldEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    int port = freeLoopbackPort(SOCK_STREAM);
    logPath = ::testing::TempDir() + "rigctld-e2e-" + std::to_string(::getpid()) + "-" +
              std::to_string(port) + ".log";
    ASSERT_TRUE(startRigctld(daemon, port, logPath));
    writeDaemonKeyingFolder(session, "rigctld:127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(startToMainScreen(session)) << session.screenText();
  }
  void TearDown() override {
    daemon.stop();
    ::unlink(logPath.c_str());
  }

  bool wordsArrive(std::size_t count, int timeoutMs = 20000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (wordsSent(rigRequests(daemon.log())).size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      session.pump(10);
    }
    return true;
  }

  // The last speed the rig was told before the word of that number.
  std::string speedBeforeWord(std::size_t wordNumber) {
    std::string speed;
    std::size_t words = 0;
    for (const RigRequest& request : rigRequests(daemon.log())) {
      if (request.command == 'L') speed = request.argument;
      if (request.command != 'b') continue;
      std::istringstream text(request.argument);
      for (std::string word; text >> word;)
        if (words++ == wordNumber) return speed;
    }
    return {};
  }

  TerminalSession session;
  DaemonProcess daemon;
  std::string logPath;
};

TEST_F(RigctldEndToEnd, AFunctionKeySendsExactlyItsMessageAtTheSpeedSet) {
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(wordsArrive(2)) << daemon.log();
  session.settle(300);
  EXPECT_EQ(joined(wordsSent(rigRequests(daemon.log()))), "TEST QQ3ABC");
  EXPECT_EQ(speedBeforeWord(0), "40");  // a 30 ms dot
  // Up makes the dot shorter: the rig is told a higher speed.
  session.sendKey(TerminalSession::NamedKey::kUp);
  session.settle();
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(wordsArrive(4)) << daemon.log();
  EXPECT_GT(std::stoi(speedBeforeWord(2)), 40) << daemon.log();
  EXPECT_TRUE(quitProgram(session));
  // Quitting tells the rig to stop.
  std::string log = daemon.log();
  EXPECT_GT(log.rfind("cmd=stop_morse"), log.rfind("cmd=send_morse")) << log;
}

TEST_F(RigctldEndToEnd, EscStopsALongMessageBeforeItsEnd) {
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(wordsArrive(2)) << daemon.log();
  session.sendKey(TerminalSession::NamedKey::kEsc);
  session.settle(1500);
  std::string log = daemon.log();
  EXPECT_LT(wordsSent(rigRequests(log)).size(), static_cast<std::size_t>(kLongMessageWords)) << log;
  // The rig was told to stop, and no word went out after that.
  std::size_t stop = log.rfind("cmd=stop_morse");
  ASSERT_NE(stop, std::string::npos) << log;
  EXPECT_EQ(log.find("cmd=send_morse", stop), std::string::npos) << log;
  EXPECT_TRUE(quitProgram(session));
}

TEST_F(RigctldEndToEnd, EndingWhileAMessageIsKeyedStopsTheRig) {
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(wordsArrive(2)) << session.screenText()
                              << joined(wordsSent(rigRequests(daemon.log())));
  session.signal(SIGTERM);
  EXPECT_TRUE(session.waitExit().killedBy(SIGTERM));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  std::string log = daemon.log();
  EXPECT_LT(wordsSent(rigRequests(log)).size(), static_cast<std::size_t>(kLongMessageWords)) << log;
  std::size_t stop = log.rfind("cmd=stop_morse");
  ASSERT_NE(stop, std::string::npos) << log;
  EXPECT_EQ(log.find("cmd=send_morse", stop), std::string::npos) << log;
}

TEST_F(RigctldEndToEnd, ARigctldGoneDuringTheRunIsDroppedWithANotice) {
  daemon.stop();
  session.sendKey(TerminalSession::NamedKey::kF1);
  EXPECT_TRUE(session.waitForText("Key line lost: rigctld")) << session.screenText();
  EXPECT_TRUE(quitProgram(session));
}

// rigctld behind a proxy that holds each of its replies, as a slow link or a
// slow rig does.
class SlowRigctldEndToEnd : public ::testing::Test {
 protected:
  void TearDown() override {
    proxy.stop();
    if (daemon.running()) ::kill(daemon.pid(), SIGCONT);
    daemon.stop();
    ::unlink(logPath.c_str());
  }

  // Starts the program with COM1 on rigctld behind the proxy, up to the
  // main screen, and waits for the rig's open to end.
  void startBehindProxy(std::chrono::milliseconds replyDelay) {
    int port = freeLoopbackPort(SOCK_STREAM);
    logPath = ::testing::TempDir() + "rigctld-slow-" + std::to_string(::getpid()) + "-" +
              std::to_string(port) + ".log";
    ASSERT_TRUE(startRigctld(daemon, port, logPath));
    ASSERT_TRUE(proxy.start(port, replyDelay));
    writeDaemonKeyingFolder(session, "rigctld:127.0.0.1:" + std::to_string(proxy.port()));
    ASSERT_TRUE(startToMainScreen(session)) << session.screenText();
    // hamlib's open takes six round trips: longer than the dialog waits.
    EXPECT_TRUE(session.waitForText("Key line opening: rigctl")) << session.screenText();
    ASSERT_TRUE(session.waitForText("Key line open: rigctl", 20000)) << session.screenText();
  }

  bool wordsArrive(std::size_t count, int timeoutMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (wordsSent(rigRequests(daemon.log())).size() < count) {
      if (std::chrono::steady_clock::now() > end) return false;
      session.pump(10);
    }
    return true;
  }

  TerminalSession session;
  DaemonProcess daemon;
  DelayProxy proxy;
  std::string logPath;
};

TEST_F(SlowRigctldEndToEnd, ARigThatOpensSlowerThanTheWaitOpensAndKeysItsMessage) {
  startBehindProxy(std::chrono::milliseconds(300));
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(wordsArrive(2, 10000)) << daemon.log();
  EXPECT_EQ(joined(wordsSent(rigRequests(daemon.log()))), "TEST QQ3ABC");
  EXPECT_EQ(session.screenText().find("lost"), std::string::npos) << session.screenText();
  EXPECT_TRUE(quitProgram(session));
}

TEST_F(SlowRigctldEndToEnd, KeysTypedDuringAMessageShowAtOnceWithARigAnsweringInASecond) {
  startBehindProxy(std::chrono::milliseconds(1000));
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(wordsArrive(1, 5000)) << daemon.log();
  // The call field is row 23 from column 17; each letter is timed from its
  // key to the screen.
  constexpr int kEntryRow = 23, kCallColumn = 17;
  const std::string call = "QQ9XYZ";
  std::int64_t slowestMicros = 0;
  for (std::size_t typed = 1; typed <= call.size(); ++typed) {
    auto sent = std::chrono::steady_clock::now();
    session.send(call.substr(typed - 1, 1));
    ASSERT_TRUE(session.waitForTextAt(kEntryRow, kCallColumn, call.substr(0, typed), 2000))
        << session.screenText();
    auto took = std::chrono::steady_clock::now() - sent;
    slowestMicros = std::max<std::int64_t>(
        slowestMicros, std::chrono::duration_cast<std::chrono::microseconds>(took).count());
    session.settle(20);
  }
  // 50 ms is the goal; the margin is for a loaded machine, far below the
  // second a call waiting on the rig would take.
  EXPECT_LT(slowestMicros, 250000) << "slowest key " << slowestMicros << " us";
  EXPECT_EQ(session.screenText().find("lost"), std::string::npos) << session.screenText();
}

TEST_F(SlowRigctldEndToEnd, ARigThatStopsAnsweringDuringAMessageIsLostWithinTheBound) {
  startBehindProxy(std::chrono::milliseconds(300));
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(wordsArrive(1, 5000)) << daemon.log();
  ::kill(daemon.pid(), SIGSTOP);
  auto stopped = std::chrono::steady_clock::now();
  // An answer later than 1.5 s loses the rig; the next word's call is at
  // most one word, well under a second, after the stop.
  EXPECT_TRUE(session.waitForText("Key line lost: rigctld", 4000)) << session.screenText();
  auto took = std::chrono::steady_clock::now() - stopped;
  EXPECT_LT(took, std::chrono::seconds(4));
  EXPECT_TRUE(quitProgram(session));
}

TEST(HamlibInProcessEndToEnd, TheDummyRigTakesTheMessageAndThePortStaysOpen) {
  TerminalSession session;
  writeDaemonKeyingFolder(session, "hamlib:1");
  ASSERT_TRUE(startToMainScreen(session)) << session.screenText();
  session.sendKey(TerminalSession::NamedKey::kF1);
  session.settle(1500);
  // No lost-line notice: every call the dummy rig took was answered.
  EXPECT_EQ(session.screenText().find("lost"), std::string::npos) << session.screenText();
  EXPECT_TRUE(quitProgram(session));
}

}  // namespace
}  // namespace kori::testing
