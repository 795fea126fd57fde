// SPDX-License-Identifier: GPL-3.0-or-later
// The cwdaemon device against the real cwdaemon on a loopback port, keying
// its null device.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/linux/keyers/keyer_devices.h"
#include "support/daemon_process.h"

namespace kori::platform {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class CwdaemonDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = testing::freeLoopbackPort(SOCK_DGRAM);
    logPath = ::testing::TempDir() + "cwdaemon-" + std::to_string(::getpid()) + "-" +
              std::to_string(port) + ".log";
    ASSERT_TRUE(testing::startCwdaemon(daemon, port, logPath));
  }
  void TearDown() override {
    daemon.stop();
    ::unlink(logPath.c_str());
  }

  std::unique_ptr<KeyerDevice> open() {
    OpenedKeyer opened = openCwdaemon("127.0.0.1", port);
    EXPECT_EQ(opened.problem, "");
    return std::move(opened.device);
  }

  // Polls until the texts have been reported keyed or the time is up; the
  // report summed over the polls.
  static KeyerReport pollFor(KeyerDevice& device, int texts, int timeoutMs) {
    KeyerReport total;
    auto end = steady_clock::now() + milliseconds(timeoutMs);
    while (steady_clock::now() < end && total.textsKeyed < texts && !total.lost) {
      KeyerReport report = device.poll();
      total.textsKeyed += report.textsKeyed;
      total.lost = total.lost || report.lost;
      std::this_thread::sleep_for(milliseconds(5));
    }
    return total;
  }

  testing::DaemonProcess daemon;
  int port = 0;
  std::string logPath;
};

TEST_F(CwdaemonDeviceTest, KeysTheTextAtTheSpeedAndLeadItWasToldAndReportsItKeyed) {
  auto device = open();
  ASSERT_NE(device, nullptr);
  EXPECT_EQ(device->traits().report, KeyedReport::PerText);
  EXPECT_FALSE(device->traits().speedInBuffer);
  EXPECT_EQ(device->traits().slowestWpm, 4);
  EXPECT_EQ(device->traits().fastestWpm, 60);
  EXPECT_EQ(device->traits().longestLeadMs, 50);
  device->setSpeed(60);
  device->setLead(10);
  device->sendText("TEST QQ3ABC");
  KeyerReport report = pollFor(*device, 1, 10000);
  EXPECT_EQ(report.textsKeyed, 1);
  EXPECT_FALSE(report.lost);
  std::string log = daemon.log();
  EXPECT_NE(log.find("requested morse speed [wpm]: \"60\""), std::string::npos) << log;
  EXPECT_NE(log.find("requested PTT delay [ms]: \"10\""), std::string::npos) << log;
  EXPECT_NE(log.find("request: \"TEST QQ3ABC^\""), std::string::npos) << log;
  EXPECT_LT(log.find("requested morse speed [wpm]: \"60\""), log.find("request: \"TEST"));
}

TEST_F(CwdaemonDeviceTest, TextsSentOneAfterAnotherAreAllReportedKeyed) {
  // As the keyboard sender sends them: each character as it is typed.
  auto device = open();
  ASSERT_NE(device, nullptr);
  device->setSpeed(60);
  for (const char* text : {"Q", "Q", "3", " "}) device->sendText(text);
  EXPECT_EQ(pollFor(*device, 4, 10000).textsKeyed, 4);
}

TEST_F(CwdaemonDeviceTest, AbortStopsTheTextAndItIsNeverReportedKeyed) {
  auto device = open();
  ASSERT_NE(device, nullptr);
  device->setSpeed(20);
  device->sendText("PARIS PARIS PARIS PARIS");
  ASSERT_TRUE(daemon.waitForLog("keying event"));
  device->abort();
  EXPECT_TRUE(daemon.waitForLog("requested aborting of message"));
  KeyerReport report = pollFor(*device, 1, 600);
  EXPECT_EQ(report.textsKeyed, 0);
  EXPECT_FALSE(report.lost);
  // The daemon's answer to the abort is no reply for the next text.
  device->setSpeed(60);
  device->sendText("E");
  report = pollFor(*device, 1, 5000);
  EXPECT_EQ(report.textsKeyed, 1);
  EXPECT_FALSE(report.lost);
}

TEST_F(CwdaemonDeviceTest, ClosingTheDeviceAbortsWhatTheDaemonHolds) {
  auto device = open();
  ASSERT_NE(device, nullptr);
  device->setSpeed(20);
  device->sendText("PARIS PARIS PARIS PARIS");
  ASSERT_TRUE(daemon.waitForLog("keying event"));
  device.reset();
  EXPECT_TRUE(daemon.waitForLog("requested aborting of message"));
}

TEST_F(CwdaemonDeviceTest, OpeningKeysNothingAndNeverAsksTheDaemonToExit) {
  auto device = open();
  ASSERT_NE(device, nullptr);
  device.reset();
  std::this_thread::sleep_for(milliseconds(100));
  std::string log = daemon.log();
  EXPECT_EQ(log.find("II: request: \""), std::string::npos) << log;
  EXPECT_EQ(log.find("<ESC>5"), std::string::npos) << log;
  EXPECT_EQ(::kill(daemon.pid(), 0), 0);
}

TEST_F(CwdaemonDeviceTest, ADaemonThatEndsIsLost) {
  auto device = open();
  ASSERT_NE(device, nullptr);
  daemon.stop();
  device->sendText("E");
  EXPECT_TRUE(pollFor(*device, 1, 2000).lost);
  // Lost stays lost, and a lost device keys nothing more.
  device->sendText("E");
  EXPECT_TRUE(device->poll().lost);
}

// Asked for a sign of life: a daemon that is there answers within the half
// second its caller waits, with the text it keyed; a dead one is refused at
// once; a stopped one says nothing, and its caller gives it up.
TEST_F(CwdaemonDeviceTest, AskedForASignOfLifeEachDaemonAnswersAsItCan) {
  struct Case {
    const char* name;
    int signalNumber;  // 0: left running
    bool answered;
    bool lost;
  };
  const Case cases[] = {{"running", 0, true, false},
                        {"killed", SIGKILL, false, true},
                        {"stopped", SIGSTOP, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!daemon.running()) {
      ASSERT_TRUE(testing::startCwdaemon(daemon, port, logPath));
    }
    auto device = open();
    ASSERT_NE(device, nullptr);
    device->setSpeed(60);
    device->sendText("E");
    if (c.signalNumber != 0) ::kill(daemon.pid(), c.signalNumber);
    if (c.signalNumber == SIGKILL) daemon.stop();  // reaped
    device->ask();
    KeyerReport total;
    auto end = steady_clock::now() + milliseconds(500);
    while (steady_clock::now() < end && !total.lost) {
      KeyerReport report = device->poll();
      total.textsKeyed += report.textsKeyed;
      total.answered = total.answered || report.answered;
      total.lost = report.lost;
      std::this_thread::sleep_for(milliseconds(5));
    }
    EXPECT_EQ(total.answered, c.answered);
    EXPECT_EQ(total.lost, c.lost);
    EXPECT_EQ(total.textsKeyed, c.answered ? 1 : 0) << "the ask itself is no text";
    if (c.signalNumber == SIGSTOP) {
      ::kill(daemon.pid(), SIGCONT);
      daemon.stop();
    }
  }
}

TEST_F(CwdaemonDeviceTest, StartSetsTheDaemonsStateAndTheSidetoneFollowsCtrlS) {
  auto device = open();
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->traits().ownSidetone);
  EXPECT_TRUE(device->traits().holdsPtt);
  device->start(33, 20, false);
  device->setSidetone(true);
  device->holdPtt(true);
  device->holdPtt(false);
  ASSERT_TRUE(daemon.waitForLog("<ESC>a0")) << daemon.log();
  std::string log = daemon.log();
  EXPECT_EQ(log.find("<ESC>0\""), std::string::npos) << "its reset stops its keying";
  // In order: speed, lead, weighting, silent; then audible again; PTT by hand.
  std::size_t at = 0;
  for (const char* request :
       {"<ESC>233", "<ESC>d20", "<ESC>70", "<ESC>g0", "<ESC>g70", "<ESC>a1", "<ESC>a0"}) {
    at = log.find(std::string("escaped request: \"") + request + "\"", at);
    ASSERT_NE(at, std::string::npos) << request << "\n" << log;
    ++at;
  }
}

TEST(CwdaemonOpenTest, BadTargetsOpenNothingAndSayWhy) {
  // A label longer than 63 characters cannot go into a query: the resolver
  // refuses the name before it asks anyone.
  const std::string unresolvable = std::string(64, 'x') + ".invalid";
  int freePort = testing::freeLoopbackPort(SOCK_DGRAM);
  struct Case {
    std::string host;
    int port;
    const char* problem;
  };
  const Case cases[] = {
      {"127.0.0.1", freePort, "refused"},        {"::1", freePort, "refused"},
      {unresolvable, 6789, "does not resolve"},  {"127.0.0.1", 0, "port out of range"},
      {"127.0.0.1", 65536, "port out of range"}, {"", 6789, "no host"},
  };
  for (const Case& c : cases) {
    OpenedKeyer opened = openCwdaemon(c.host, c.port);
    EXPECT_EQ(opened.device, nullptr) << c.host << " " << c.port;
    EXPECT_NE(opened.problem.find(c.problem), std::string::npos)
        << c.host << " " << c.port << ": " << opened.problem;
  }
}

}  // namespace
}  // namespace kori::platform
