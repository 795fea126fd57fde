// SPDX-License-Identifier: GPL-3.0-or-later
// A port mapped to a keyer that takes text: what the dialog is told without
// anything being opened, what a failed open leaves, and how a device that
// goes away is dropped.
#include <dirent.h>
#include <sys/socket.h>

#include <memory>
#include <string>
#include <utility>

#include "platform/fake/fake_keyer_device.h"
#include "platform/linux/key_lines/key_line_ports.h"
#include "support/daemon_process.h"
#include "support/program_fixture.h"

namespace kori::platform {
namespace {

int openDescriptors() {
  int count = 0;
  if (DIR* folder = ::opendir("/proc/self/fd")) {
    while (::readdir(folder) != nullptr) ++count;
    ::closedir(folder);
  }
  return count;
}

class KeyerPortsTest : public testing::ProgramTest {
 protected:
  void map(const std::string& lines) { ports.setMapping(parsePortsList(lines)); }

  KeyLinePorts ports;
};

TEST_F(KeyerPortsTest, TheDialogIsToldWhatEachChoiceKeysThroughWithoutOpeningAnything) {
  writeFile("not-a-device", "");
  struct Case {
    const char* line;
    const char* target;
    bool available;
    const char* reasonHas;
  };
  const Case cases[] = {
      {"COM1 winkeyer:/dev/zt-kori-missing", "Winkeyer on /dev/zt-kori-missing", false, "missing"},
      {"COM1 winkeyer:WORK/not-a-device", "Winkeyer on WORK/not-a-device", false, ""},
      {"COM1 cwdaemon:127.0.0.1", "cwdaemon at 127.0.0.1 port 6789", true, ""},
      {"COM1 rigctld:[::1]:4533", "rigctld at ::1 port 4533", true, ""},
      {"COM1 rigctld:no-such-host.invalid", "rigctld at no-such-host.invalid port 4532", true, ""},
      {"COM1 hamlib:1", "hamlib model 1", true, ""},
      {"COM1 hamlib:3073:/dev/zt-kori-missing:19200",
       "hamlib model 3073 on /dev/zt-kori-missing at 19200 baud", false, "missing"},
      {"COM1 cwdaemon:[::1", "cwdaemon:[::1", false, "ends with ]"},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    std::string target = c.target;
    for (std::string* text : {&line, &target})
      if (std::size_t work = text->find("WORK"); work != std::string::npos)
        text->replace(work, 4, workDir);
    map(line);
    int before = openDescriptors();
    PortDescription description = ports.describe(1);
    EXPECT_EQ(openDescriptors(), before) << line;
    EXPECT_EQ(description.target, target);
    EXPECT_EQ(description.available, c.available) << line << ": " << description.reason;
    EXPECT_NE(description.reason.find(c.reasonHas), std::string::npos) << description.reason;
    EXPECT_LE(description.target.size(), 80u);
  }
}

TEST_F(KeyerPortsTest, OnlyAHostNameIsLookedUpAndTheDialogIsToldWhichOne) {
  const std::pair<const char*, const char*> cases[] = {
      {"COM1 cwdaemon:shack.example", "shack.example"},
      {"COM1 rigctld:rig-pc:4533", "rig-pc"},
      {"COM1 rigctld:127.0.0.1", ""},
      {"COM1 cwdaemon:[::1]:6790", ""},
      {"COM1 hamlib:1", ""},
  };
  for (const auto& [line, host] : cases) {
    map(line);
    EXPECT_EQ(ports.describe(1).lookup, host) << line;
  }
}

TEST_F(KeyerPortsTest, AKeyerThatDoesNotOpenKeysNothingAndSaysWhy) {
  int port = testing::freeLoopbackPort(SOCK_DGRAM);
  map("COM2 cwdaemon:127.0.0.1:" + std::to_string(port) + "\n");
  EXPECT_EQ(ports.open(2), 0);
  EXPECT_EQ(ports.keyerDevice(), nullptr);
  EXPECT_FALSE(ports.isKeying());
  PortNotice notice = ports.takeNotice();
  EXPECT_EQ(notice.event, "Key line not available");
  EXPECT_EQ(notice.target, "cwdaemon at 127.0.0.1 port " + std::to_string(port));
  EXPECT_NE(notice.reason, "");
  EXPECT_TRUE(ports.takeNotice().empty()) << "told once";
  EXPECT_FALSE(ports.reopenLost()) << "only a keyer lost during the run is opened again";
}

// A device that says when it is destroyed, which stops it.
class ClosingDevice : public FakeKeyerDevice {
 public:
  ClosingDevice(Platform& clock, bool& destroyed)
      : FakeKeyerDevice(clock, KeyerTraits{}), destroyed_(destroyed) {}
  ~ClosingDevice() override { destroyed_ = true; }

 private:
  bool& destroyed_;
};

TEST_F(KeyerPortsTest, ADeviceThatReportsItselfLostIsDroppedWithOneNotice) {
  bool destroyed = false;
  auto device = std::make_unique<ClosingDevice>(fake, destroyed);
  device->loseAt(0);
  ports.adoptKeyer(std::move(device), parsePortsList("COM1 rigctld:127.0.0.1").targets[0]);
  KeyerDevice* keyer = ports.keyerDevice();
  ASSERT_NE(keyer, nullptr);
  EXPECT_TRUE(ports.isKeying());
  EXPECT_TRUE(keyer->poll().lost);
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(ports.keyerDevice(), nullptr);
  EXPECT_FALSE(ports.isKeying());
  EXPECT_EQ(ports.takeNotice().text(), "Key line lost: rigctld at 127.0.0.1 port 4532");
  EXPECT_TRUE(ports.takeNotice().empty());
  // What still holds the dropped device's pointer is answered, not crashed.
  keyer->sendText("E");
  EXPECT_TRUE(keyer->poll().lost);
}

// A device whose open goes on after its opener returned, ended by the test.
class OpeningDevice : public FakeKeyerDevice {
 public:
  explicit OpeningDevice(Platform& clock) : FakeKeyerDevice(clock, KeyerTraits{}) {}
  KeyerOpening opening() override { return state; }
  KeyerOpening state{KeyerOpening::State::Opening, {}};
};

TEST_F(KeyerPortsTest, AnOpenThatGoesOnIsToldWhileItLastsAndHowItEnded) {
  struct Case {
    KeyerOpening end;
    const char* notice;
    bool keeps;
  };
  const Case cases[] = {
      {{KeyerOpening::State::Open, {}}, "Key line open: rigctld at 127.0.0.1 port 4532", true},
      {{KeyerOpening::State::Failed, "refused"},
       "Key line not available: refused, rigctld at 127.0.0.1 port 4532",
       false},
  };
  for (const Case& c : cases) {
    auto owned = std::make_unique<OpeningDevice>(fake);
    OpeningDevice* device = owned.get();
    ports.adoptKeyer(std::move(owned), parsePortsList("COM1 rigctld:127.0.0.1").targets[0]);
    EXPECT_EQ(ports.takeNotice().text(), "Key line opening: rigctld at 127.0.0.1 port 4532");
    EXPECT_TRUE(ports.takeNotice().empty()) << "nothing new while it opens";
    device->state = c.end;
    KeyerDevice* keyer = ports.keyerDevice();
    // Seen by a poll during a send as by the notice between sends; told once.
    EXPECT_EQ(keyer->poll().lost, !c.keeps) << c.notice;
    EXPECT_EQ(ports.takeNotice().text(), c.notice);
    EXPECT_TRUE(ports.takeNotice().empty());
    EXPECT_EQ(ports.keyerDevice() != nullptr, c.keeps) << c.notice;
    ports.close();
  }
}

TEST_F(KeyerPortsTest, ClosingThePortStopsTheDevice) {
  bool destroyed = false;
  ports.adoptKeyer(std::make_unique<ClosingDevice>(fake, destroyed),
                   parsePortsList("COM1 hamlib:1").targets[0]);
  ports.close();
  EXPECT_TRUE(destroyed);
  EXPECT_EQ(ports.keyerDevice(), nullptr);
  EXPECT_TRUE(ports.takeNotice().empty());
}

TEST_F(KeyerPortsTest, ADeviceGivenUpIsDroppedAndOpenedAgainWhenItsDaemonIsBack) {
  int port = testing::freeLoopbackPort(SOCK_DGRAM);
  std::string logPath = ::testing::TempDir() + "keyer-ports-" + std::to_string(::getpid()) + "-" +
                        std::to_string(port) + ".log";
  testing::DaemonProcess daemon;
  ASSERT_TRUE(testing::startCwdaemon(daemon, port, logPath));
  map("COM1 cwdaemon:127.0.0.1:" + std::to_string(port) + "\n");
  ports.open(1);
  ASSERT_NE(ports.keyerDevice(), nullptr) << ports.takeNotice().text();
  std::string target = "cwdaemon at 127.0.0.1 port " + std::to_string(port);

  // Given up by its caller (no answer in time): dropped, and told.
  ports.keyerDevice()->giveUp();
  EXPECT_EQ(ports.keyerDevice(), nullptr);
  EXPECT_EQ(ports.takeNotice().text(), "Key line lost: " + target);
  // The daemon gone: one try, and the loss is told again.
  daemon.stop();
  EXPECT_FALSE(ports.reopenLost());
  EXPECT_EQ(ports.keyerDevice(), nullptr);
  EXPECT_EQ(ports.takeNotice().text(), "Key line lost: " + target);
  // Started again on the port: back.
  ASSERT_TRUE(testing::startCwdaemon(daemon, port, logPath));
  EXPECT_TRUE(ports.reopenLost());
  EXPECT_NE(ports.keyerDevice(), nullptr);
  EXPECT_EQ(ports.takeNotice().text(), "Key line back: " + target);
  EXPECT_FALSE(ports.reopenLost()) << "nothing is lost now";
  ports.close();
  daemon.stop();
  ::unlink(logPath.c_str());
}

}  // namespace
}  // namespace kori::platform
