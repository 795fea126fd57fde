// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori keying through the real cwdaemon on a loopback port: what
// cwdaemon logs as received is what the operator's keys asked for.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "e2e/daemon_keying.h"
#include "e2e/terminal_session.h"
#include "support/daemon_process.h"

namespace kori::testing {
namespace {

using Kind = CwdaemonRequest::Kind;

// Key-downs of "CQ CQ CQ CQ CQ CQ CQ CQ TEST": eight CQs of 8, TEST of 6.
constexpr int kLongMessageKeyDowns = 8 * 8 + 6;

class CwdaemonEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    int port = freeLoopbackPort(SOCK_DGRAM);
    logPath = ::testing::TempDir() + "cwdaemon-e2e-" + std::to_string(::getpid()) + "-" +
              std::to_string(port) + ".log";
    ASSERT_TRUE(startCwdaemon(daemon, port, logPath));
    target = "cwdaemon:127.0.0.1:" + std::to_string(port);
    writeDaemonKeyingFolder(session, target);
    ASSERT_TRUE(startToMainScreen(session)) << session.screenText();
  }
  void TearDown() override {
    daemon.stop();
    ::unlink(logPath.c_str());
  }

  // Polls cwdaemon's log, the terminal kept read, until `done` holds for it.
  bool logWhen(const std::function<bool(const std::string&)>& done) {
    return logWhen(session, done);
  }
  bool logWhen(TerminalSession& running, const std::function<bool(const std::string&)>& done) {
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done(daemon.log())) {
      if (std::chrono::steady_clock::now() > end) return false;
      running.pump(10);
    }
    return true;
  }

  // Ends the program by the signal while it keys the long message: cwdaemon
  // is told to abort, and stops before the message's end with PTT off.
  void endWhileKeyed(TerminalSession& running, int signalNumber) {
    SCOPED_TRACE(signalNumber);
    int downsBefore = cwdaemonKeyDowns(daemon.log());
    std::size_t abortsBefore = countOf(daemon.log(), "requested aborting of message");
    running.sendKey(TerminalSession::NamedKey::kF2);
    ASSERT_TRUE(logWhen(running, [&](const std::string& log) {
      return cwdaemonKeyDowns(log) >= downsBefore + 10;
    })) << daemon.log();
    running.signal(signalNumber);
    EXPECT_TRUE(running.waitExit().killedBy(signalNumber));
    EXPECT_TRUE(logWhen(running, [&](const std::string& log) {
      return countOf(log, "requested aborting of message") > abortsBefore;
    })) << daemon.log();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::string log = daemon.log();
    EXPECT_LT(cwdaemonKeyDowns(log) - downsBefore, kLongMessageKeyDowns) << log;
    EXPECT_GT(log.rfind("PTT (manual, immediate) off"), log.rfind("PTT (manual, delay) on")) << log;
  }
  bool textsArrive(const std::string& texts) {
    return logWhen([&](const std::string& log) {
      return cwdaemonTexts(cwdaemonRequests(log)).find(texts) != std::string::npos;
    });
  }

  // The last speed requested before the request at `index`.
  static std::string speedBefore(const std::vector<CwdaemonRequest>& requests, std::size_t index) {
    for (std::size_t i = index; i-- > 0;)
      if (requests[i].kind == Kind::Speed) return requests[i].value;
    return {};
  }
  static std::size_t indexOfText(const std::vector<CwdaemonRequest>& requests,
                                 const std::string& text, std::size_t from = 0) {
    for (std::size_t i = from; i < requests.size(); ++i)
      if (requests[i].kind == Kind::Text && requests[i].value.find(text) != std::string::npos)
        return i;
    return requests.size();
  }

  static std::size_t countOf(const std::string& log, const std::string& text) {
    std::size_t count = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++count;
    return count;
  }

  TerminalSession session;
  DaemonProcess daemon;
  std::string logPath;
  std::string target;
};

TEST_F(CwdaemonEndToEnd, AFunctionKeySendsExactlyItsMessageAtTheSpeedSet) {
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(textsArrive("TEST QQ3ABC")) << daemon.log();
  std::vector<CwdaemonRequest> requests = cwdaemonRequests(daemon.log());
  EXPECT_EQ(cwdaemonTexts(requests), "TEST QQ3ABC");
  EXPECT_EQ(speedBefore(requests, indexOfText(requests, "TEST")), "40");  // a 30 ms dot
  // Up makes the dot shorter: the next message goes at a higher speed.
  session.sendKey(TerminalSession::NamedKey::kUp);
  session.settle();
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(textsArrive("TEST QQ3ABCTEST QQ3ABC")) << daemon.log();
  requests = cwdaemonRequests(daemon.log());
  std::size_t second = indexOfText(requests, "TEST", indexOfText(requests, "QQ3ABC") + 1);
  ASSERT_LT(second, requests.size());
  EXPECT_GT(std::stoi(speedBefore(requests, second)), 40) << daemon.log();
  EXPECT_TRUE(quitProgram(session));
  // Quitting stops the keyer; it never asks cwdaemon to exit.
  requests = cwdaemonRequests(daemon.log());
  ASSERT_FALSE(requests.empty());
  EXPECT_EQ(requests.back().kind, Kind::Abort);
  for (const CwdaemonRequest& request : requests) EXPECT_NE(request.kind, Kind::Exit);
  EXPECT_EQ(::kill(daemon.pid(), 0), 0);
}

TEST_F(CwdaemonEndToEnd, HalfBaudSendsThePlainWordAndTheCallAsPiecesOfOneSpeed) {
  session.send("*");
  ASSERT_TRUE(session.waitForText("Half-baud CW")) << session.screenText();
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(textsArrive("QQ3ABC")) << daemon.log();
  std::vector<CwdaemonRequest> requests = cwdaemonRequests(daemon.log());
  EXPECT_EQ(cwdaemonTexts(requests), "TEST QQ3ABC") << daemon.log();
  std::size_t test = indexOfText(requests, "TEST");
  std::size_t call = indexOfText(requests, "QQ3ABC");
  ASSERT_LT(test, call) << daemon.log();
  // Plain words at two thirds of the 30 ms dot, the own call at the dot.
  EXPECT_EQ(speedBefore(requests, test), "60");
  EXPECT_EQ(speedBefore(requests, call), "40");
  EXPECT_TRUE(quitProgram(session));
}

TEST_F(CwdaemonEndToEnd, EscStopsALongMessageBeforeItsEnd) {
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(logWhen([](const std::string& log) { return cwdaemonKeyDowns(log) >= 10; }))
      << daemon.log();
  session.sendKey(TerminalSession::NamedKey::kEsc);
  ASSERT_TRUE(logWhen([](const std::string& log) {
    return log.find("requested aborting of message") != std::string::npos;
  })) << daemon.log();
  session.settle(500);
  EXPECT_LT(cwdaemonKeyDowns(daemon.log()), kLongMessageKeyDowns) << daemon.log();
  EXPECT_TRUE(quitProgram(session));
}

TEST_F(CwdaemonEndToEnd, EndingWhileAMessageIsKeyedStopsCwdaemon) {
  endWhileKeyed(session, SIGTERM);
  // A crash: the abort request goes out from the signal handler.
  TerminalSession crashing;
  writeDaemonKeyingFolder(crashing, target);
  ASSERT_TRUE(startToMainScreen(crashing)) << crashing.screenText();
  endWhileKeyed(crashing, SIGSEGV);
}

TEST_F(CwdaemonEndToEnd, ADaemonGoneDuringTheRunIsDroppedWithANotice) {
  daemon.stop();
  session.sendKey(TerminalSession::NamedKey::kF1);
  // The notice is cut to the room beside the help hint, the target shortened.
  EXPECT_TRUE(session.waitForText("Key line lost: cwdaemo..")) << session.screenText();
  EXPECT_TRUE(quitProgram(session));
}

struct LossCase {
  const char* name;
  int signalNumber;
  bool queued;
};

class CwdaemonLossEndToEnd : public CwdaemonEndToEnd,
                             public ::testing::WithParamInterface<LossCase> {};

// Killed or stopped while it keys the first word of F1, with F2 queued behind
// or not: the loss is told within 4 s, and the queued message goes with it,
// and Alt+X opens the quit dialog at once.
TEST_P(CwdaemonLossEndToEnd, ADaemonKilledOrStoppedMidMessageIsToldLostWithinTheBound) {
  const LossCase& c = GetParam();
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(daemon.waitForLog("request: \"TEST")) << daemon.log();
  ::kill(daemon.pid(), c.signalNumber);
  auto gone = std::chrono::steady_clock::now();
  if (c.queued) session.sendKey(TerminalSession::NamedKey::kF2);
  bool told = session.waitForText("Key line lost", 6000);
  auto took = std::chrono::steady_clock::now() - gone;
  if (c.signalNumber == SIGSTOP) ::kill(daemon.pid(), SIGCONT);
  ASSERT_TRUE(told) << session.screenText();
  EXPECT_LT(took, std::chrono::seconds(4));
  session.sendAlt('x');
  EXPECT_TRUE(session.waitForText("(Y/N)", 1000)) << session.screenText();
  session.send("y");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

const LossCase kLossCases[] = {{"Killed", SIGKILL, false},
                               {"KilledWithAMessageQueued", SIGKILL, true},
                               {"Stopped", SIGSTOP, false},
                               {"StoppedWithAMessageQueued", SIGSTOP, true}};

INSTANTIATE_TEST_SUITE_P(Daemon, CwdaemonLossEndToEnd, ::testing::ValuesIn(kLossCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(CwdaemonEndToEnd, ADaemonStartedAgainIsBackAtTheNextMessageKey) {
  daemon.stop();
  session.sendKey(TerminalSession::NamedKey::kF1);
  ASSERT_TRUE(session.waitForText("Key line lost")) << session.screenText();
  // Still gone: the next key tries once and the loss stays on the row.
  session.sendKey(TerminalSession::NamedKey::kF1);
  session.settle(300);
  EXPECT_TRUE(session.waitForText("Key line lost")) << session.screenText();
  // Started again on its port: the next message key finds it and keys there.
  int port = std::stoi(target.substr(target.rfind(':') + 1));
  ::unlink(logPath.c_str());
  ASSERT_TRUE(startCwdaemon(daemon, port, logPath));
  session.sendKey(TerminalSession::NamedKey::kF1);
  // Row 25 shortens the target: "cwdaemon at 127.0.0.1 port N" in its middle.
  EXPECT_TRUE(session.waitForText("Key line back: cwdaemo..")) << session.screenText();
  EXPECT_TRUE(textsArrive("TEST QQ3ABC")) << daemon.log();
  EXPECT_TRUE(quitProgram(session));
}

// A word at a time, each after the daemon reported the one before keyed, all
// under PTT held by hand: Up during the first CQ speeds up the words after it.
TEST_F(CwdaemonEndToEnd, SpeedKeysApplyFromTheNextWordUnderOnePtt) {
  session.sendKey(TerminalSession::NamedKey::kF2);
  ASSERT_TRUE(textsArrive("CQ ")) << daemon.log();
  session.sendKey(TerminalSession::NamedKey::kUp);
  session.sendKey(TerminalSession::NamedKey::kUp);
  // F2 as Texts.lst's 18 characters keep it: six CQs.
  ASSERT_TRUE(textsArrive("CQ CQ CQ CQ CQ CQ")) << daemon.log();
  ASSERT_TRUE(daemon.waitForLog("<ESC>a0")) << daemon.log();
  std::vector<CwdaemonRequest> requests = cwdaemonRequests(daemon.log());
  std::vector<std::size_t> words;
  for (std::size_t i = 0; i < requests.size(); ++i)
    if (requests[i].kind == Kind::Text) words.push_back(i);
  ASSERT_EQ(words.size(), 6u) << "one request per word" << daemon.log();
  EXPECT_EQ(speedBefore(requests, words[0]), "40");
  EXPECT_GT(std::stoi(speedBefore(requests, words[1])), 40) << daemon.log();
  std::string log = daemon.log();
  EXPECT_EQ(countOf(log, "PTT (manual, delay) on"), 1u) << log;
  EXPECT_EQ(countOf(log, "PTT (auto) on"), 0u) << "PTT never follows the text" << log;
  EXPECT_TRUE(quitProgram(session));
}

TEST_F(CwdaemonEndToEnd, TheDaemonIsSetAsTheProgramAtOpenAndCtrlSSwitchesItsVolume) {
  session.settle();
  std::string log = daemon.log();
  for (const char* request : {"<ESC>240", "<ESC>d50", "<ESC>70", "<ESC>g70"})
    EXPECT_NE(log.find(std::string("escaped request: \"") + request + "\""), std::string::npos)
        << request << "\n"
        << log;
  session.sendCtrl('s');
  EXPECT_TRUE(daemon.waitForLog("\"<ESC>g0\"")) << daemon.log();
  session.sendCtrl('s');
  EXPECT_TRUE(logWhen([](const std::string& text) { return countOf(text, "\"<ESC>g70\"") == 2; }))
      << daemon.log();
  EXPECT_TRUE(quitProgram(session));
}

TEST_F(CwdaemonEndToEnd, TheKeyboardSenderHoldsPttWhileItIsOpen) {
  session.sendAlt('k');
  ASSERT_TRUE(session.waitForText("KEYBOARD SENDER")) << session.screenText();
  for (char typed : std::string("CQ T")) {
    session.send(std::string(1, typed));
    session.settle(150);
  }
  ASSERT_TRUE(textsArrive("CQ T")) << daemon.log();
  session.sendKey(TerminalSession::NamedKey::kEsc);
  ASSERT_TRUE(daemon.waitForLog("<ESC>a0")) << daemon.log();
  std::string log = daemon.log();
  EXPECT_EQ(countOf(log, "PTT (manual, delay) on"), 1u) << log;
  EXPECT_EQ(countOf(log, "PTT (auto) on"), 0u) << log;
  EXPECT_LT(log.find("<ESC>a1"), log.find("request: \"C^\"")) << log;
  EXPECT_GT(log.find("<ESC>a0"), log.find("request: \"T^\"")) << log;
  EXPECT_TRUE(quitProgram(session));
}

TEST(CwdaemonMissingEndToEnd, APortWithoutCwdaemonKeysNothingAndSaysWhy) {
  TerminalSession session;
  std::string target = "cwdaemon:127.0.0.1:" + std::to_string(freeLoopbackPort(SOCK_DGRAM));
  writeDaemonKeyingFolder(session, target);
  ASSERT_TRUE(startToMainScreen(session)) << session.screenText();
  // The notice comes with the first message, which keys nothing.
  session.sendKey(TerminalSession::NamedKey::kF1);
  // The reason first: the target gives way to it on row 25.
  EXPECT_TRUE(session.waitForText("Key line not available: refused")) << session.screenText();
  EXPECT_TRUE(quitProgram(session));
}

}  // namespace
}  // namespace kori::testing
