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

TEST_F(CwdaemonDeviceTest, ADaemonThatStopsAnsweringIsLostOnceTheTextIsLongOverdue) {
  auto device = open();
  ASSERT_NE(device, nullptr);
  device->setSpeed(60);
  ::kill(daemon.pid(), SIGSTOP);
  device->sendText("E");
  KeyerReport report = pollFor(*device, 1, 15000);
  ::kill(daemon.pid(), SIGCONT);
  EXPECT_TRUE(report.lost);
  EXPECT_EQ(report.textsKeyed, 0);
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
