// SPDX-License-Identifier: GPL-3.0-or-later
// The rig's own keyer through the real hamlib: its dummy rig in process and
// rigctld serving the dummy rig on a loopback port.
#include <fcntl.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <fstream>
#include <string>
#include <thread>

#include "platform/linux/keyers/hamlib_device.h"
#include "platform/linux/keyers/keyer_devices.h"
#include "support/daemon_process.h"
#include "support/delay_proxy.h"

// hamlib keeps a few hundred bytes of a network rig after its cleanup once a
// process has opened several; these tests open many.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhamlib.so\n"; }

namespace kori::platform {
namespace {

HamlibDevice* asHamlib(const OpenedKeyer& opened) {
  return dynamic_cast<HamlibDevice*>(opened.device.get());
}

TEST(HamlibRigTest, TheDummyRigInProcessTakesTheSpeedItWasToldAndTheText) {
  OpenedKeyer opened = openHamlibRig({1, "", 0, false, false}, {});
  ASSERT_EQ(opened.problem, "");
  HamlibDevice* rig = asHamlib(opened);
  ASSERT_NE(rig, nullptr);
  // The dummy rig cannot tell when a text has been keyed.
  EXPECT_EQ(rig->traits().report, KeyedReport::None);
  EXPECT_EQ(rig->traits().longestLeadMs, 0);
  EXPECT_FALSE(rig->traits().ownSidetone);
  for (int wpm : {33, 5, 60}) {
    rig->setSpeed(wpm);
    EXPECT_EQ(rig->rigSpeed(), wpm);
  }
  rig->sendText("TEST");
  rig->sendText("QQ3ABC");
  // Its stop is "Feature not available": not a lost rig.
  rig->abort();
  rig->abort();
  EXPECT_FALSE(rig->poll().lost);
}

TEST(HamlibRigTest, ModelsAreCheckedWithoutOpeningAnything) {
  EXPECT_EQ(hamlibModelProblem(1), "");
  EXPECT_EQ(hamlibModelProblem(999999), "hamlib knows no model 999999");
  EXPECT_EQ(hamlibModelProblem(0), "hamlib knows no model 0");
}

// A serial device for the checks that never reaches a real port: a
// pseudo-terminal, a plain file, a name that is not there.
class HamlibDeviceCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(::grantpt(master), 0);
    ASSERT_EQ(::unlockpt(master), 0);
    terminal = ::ptsname(master);
    struct stat info {};
    ASSERT_EQ(::stat(terminal.c_str(), &info), 0);
    terminalNumber = info.st_rdev;
    plainFile = ::testing::TempDir() + "hamlib-plain-" + std::to_string(::getpid());
    std::ofstream(plainFile) << "not a port\n";
  }
  void TearDown() override {
    ::close(master);
    ::unlink(plainFile.c_str());
  }

  int master = -1;
  std::string terminal;
  std::uint64_t terminalNumber = 0;
  std::string plainFile;
};

TEST_F(HamlibDeviceCheckTest, ADeviceThatFailsTheChecksNeverReachesHamlib) {
  constexpr int kSerialModel = 1035;  // any model on a serial port
  struct Case {
    std::string device;
    bool terminalIsConsole;
    const char* problem;
  };
  const Case cases[] = {
      {terminal, true, "a console, never a key line"},
      {"/nonexistent/ttyUSB9", false, "missing"},
      {plainFile, false, "not a character device"},
      {"", false, "needs a serial device"},
  };
  for (const Case& c : cases) {
    std::vector<std::uint64_t> consoles;
    if (c.terminalIsConsole) consoles.push_back(terminalNumber);
    OpenedKeyer opened = openHamlibRig({kSerialModel, c.device, 4800, false, false}, consoles);
    EXPECT_EQ(opened.device, nullptr) << c.device;
    EXPECT_NE(opened.problem.find(c.problem), std::string::npos)
        << c.device << ": " << opened.problem;
  }
}

TEST_F(HamlibDeviceCheckTest, ARigThatHasNotAnsweredWithinTheWaitGoesOnOpening) {
  // A pseudo-terminal has no modem lines to set: hamlib is left the lines
  // so that it gets as far as asking the rig, which never answers. Some
  // backends try for seconds and then call the open a success.
  constexpr int kSlowToGiveUp = 3073;
  OpenedKeyer opened = openHamlibRig({kSlowToGiveUp, terminal, 19200, true, true}, {});
  ASSERT_NE(opened.device, nullptr) << opened.problem;
  EXPECT_EQ(opened.device->opening().state, KeyerOpening::State::Opening);
  EXPECT_FALSE(opened.device->poll().lost);
  // Dropped while it opens: its thread closes the rig once hamlib returns.
  opened.device.reset();
}

TEST_F(HamlibDeviceCheckTest, TheLinesOfAPortWithoutModemLinesCannotBeSetOff) {
  // Setting RTS and DTR off fails on a pseudo-terminal; the open fails with
  // it rather than go on with lines in an unknown state.
  OpenedKeyer opened = openHamlibRig({3073, terminal, 19200, false, false}, {});
  EXPECT_EQ(opened.device, nullptr);
  EXPECT_NE(opened.problem, "");
}

TEST(HamlibUnknownModelTest, AnUnknownModelOpensNothing) {
  OpenedKeyer opened = openHamlibRig({424242, "", 0, false, false}, {});
  EXPECT_EQ(opened.device, nullptr);
  EXPECT_EQ(opened.problem, "hamlib knows no model 424242");
}

class RigctldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    port = testing::freeLoopbackPort(SOCK_STREAM);
    logPath = ::testing::TempDir() + "rigctld-" + std::to_string(::getpid()) + "-" +
              std::to_string(port) + ".log";
    ASSERT_TRUE(testing::startRigctld(daemon, port, logPath));
  }
  void TearDown() override {
    daemon.stop();
    ::unlink(logPath.c_str());
  }

  testing::DaemonProcess daemon;
  int port = 0;
  std::string logPath;
};

TEST_F(RigctldTest, TheRigBehindRigctldIsToldTheSpeedAndTheTextAndNothingAfterTheStop) {
  OpenedKeyer opened = openRigctld("127.0.0.1", port);
  ASSERT_EQ(opened.problem, "");
  KeyerDevice& rig = *opened.device;
  EXPECT_EQ(rig.traits().report, KeyedReport::None);
  rig.setSpeed(33);
  rig.sendText("TEST");
  rig.sendText("QQ3ABC");
  // The calls go to the rig in turn after these return.
  ASSERT_TRUE(daemon.waitForLog("b 'currVFO' ' QQ3ABC'"));
  rig.abort();
  EXPECT_FALSE(rig.poll().lost);
  opened.device.reset();
  ASSERT_TRUE(daemon.waitForLog("cmd=stop_morse"));
  std::string log = daemon.log();
  EXPECT_NE(log.find("'KEYSPD' '33'"), std::string::npos) << log;
  std::size_t test = log.find("b 'currVFO' ' TEST'");
  std::size_t call = log.find("b 'currVFO' ' QQ3ABC'");
  ASSERT_NE(test, std::string::npos) << log;
  ASSERT_NE(call, std::string::npos) << log;
  EXPECT_LT(test, call);
  // The stop went to the rig, and no text after it.
  std::size_t stop = log.find("cmd=stop_morse", call);
  ASSERT_NE(stop, std::string::npos) << log;
  EXPECT_EQ(log.find("cmd=send_morse", stop), std::string::npos) << log;
}

// Whether the device reports itself lost within the time.
bool lostWithin(KeyerDevice& device, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (device.poll().lost) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return device.poll().lost;
}

TEST_F(RigctldTest, ARigctldThatEndsOrStopsAnsweringIsLost) {
  // An ended daemon fails the next call on the link; a stopped one answers
  // nothing, and its answer is given up on.
  for (int signalNumber : {SIGTERM, SIGSTOP}) {
    SCOPED_TRACE(signalNumber);
    if (!daemon.running()) {
      ASSERT_TRUE(testing::startRigctld(daemon, port, logPath));
    }
    OpenedKeyer opened = openRigctld("127.0.0.1", port);
    ASSERT_EQ(opened.problem, "");
    if (signalNumber == SIGTERM) {
      daemon.stop();
    } else {
      ::kill(daemon.pid(), SIGSTOP);
    }
    opened.device->sendText("TEST");
    opened.device->sendText("TEST");
    EXPECT_TRUE(lostWithin(*opened.device, std::chrono::seconds(5)));
    // Lost for good, and dropped without waiting on the daemon.
    EXPECT_TRUE(opened.device->poll().lost);
    opened.device.reset();
    if (signalNumber == SIGSTOP) {
      ::kill(daemon.pid(), SIGCONT);
      daemon.stop();
    }
  }
}

// How the device's open ended, waited for up to the limit.
KeyerOpening::State openingEnd(KeyerDevice& device, std::chrono::seconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (device.opening().state == KeyerOpening::State::Opening &&
         std::chrono::steady_clock::now() < end)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return device.opening().state;
}

// rigctld behind a proxy that holds each of its replies, as a slow link does.
class SlowRigctldTest : public RigctldTest {
 protected:
  bool startProxy(std::chrono::milliseconds delay) { return proxy.start(port, delay); }
  testing::DelayProxy proxy;
};

TEST_F(SlowRigctldTest, ARigThatTakesLongerThanTheWaitToOpenOpensAndKeysAfterIt) {
  // Six round trips of 0.3 s: longer than the operator waits.
  ASSERT_TRUE(startProxy(std::chrono::milliseconds(300)));
  OpenedKeyer opened = openRigctld("127.0.0.1", proxy.port());
  ASSERT_NE(opened.device, nullptr) << opened.problem;
  KeyerDevice& rig = *opened.device;
  // Text handed over while it opens would go on the air late: not keyed.
  if (rig.opening().state == KeyerOpening::State::Opening) rig.sendText("EARLY");
  ASSERT_EQ(openingEnd(rig, std::chrono::seconds(10)), KeyerOpening::State::Open);
  rig.setSpeed(33);
  rig.sendText("TEST");
  ASSERT_TRUE(daemon.waitForLog("b 'currVFO' ' TEST'", 5000)) << daemon.log();
  EXPECT_FALSE(rig.poll().lost);
  EXPECT_EQ(daemon.log().find("EARLY"), std::string::npos);
}

TEST_F(SlowRigctldTest, ARigAnsweringEachCallInASecondIsSlowNotLost) {
  ASSERT_TRUE(startProxy(std::chrono::milliseconds(1000)));
  OpenedKeyer opened = openRigctld("127.0.0.1", proxy.port());
  ASSERT_NE(opened.device, nullptr) << opened.problem;
  KeyerDevice& rig = *opened.device;
  ASSERT_EQ(openingEnd(rig, std::chrono::seconds(15)), KeyerOpening::State::Open);
  // Up twice while a word is on its way: one speed request goes out.
  rig.sendText("TEST");
  rig.setSpeed(41);
  rig.setSpeed(42);
  rig.sendText("QQ3ABC");
  EXPECT_FALSE(lostWithin(rig, std::chrono::milliseconds(3500)));
  ASSERT_TRUE(daemon.waitForLog("b 'currVFO' ' QQ3ABC'", 3000)) << daemon.log();
  std::string log = daemon.log();
  EXPECT_EQ(log.find("'KEYSPD' '41'"), std::string::npos) << log;
  EXPECT_NE(log.find("'KEYSPD' '42'"), std::string::npos) << log;
}

TEST(RigctldOpenTest, BadTargetsOpenNothingAndSayWhy) {
  int freePort = testing::freeLoopbackPort(SOCK_STREAM);
  struct Case {
    std::string host;
    int port;
    const char* problem;
  };
  // A label longer than 63 characters never goes into a query.
  const Case cases[] = {
      {"127.0.0.1", freePort, "refused"},
      {std::string(64, 'x') + ".invalid", 4532, "does not resolve"},
      {"127.0.0.1", 0, "port out of range"},
  };
  for (const Case& c : cases) {
    OpenedKeyer opened = openRigctld(c.host, c.port);
    EXPECT_EQ(opened.device, nullptr) << c.host;
    EXPECT_NE(opened.problem.find(c.problem), std::string::npos)
        << c.host << ": " << opened.problem;
  }
}

}  // namespace
}  // namespace kori::platform
