// SPDX-License-Identifier: GPL-3.0-or-later
// The Winkeyer device against the fake chip on a pseudo-terminal.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "platform/linux/keyers/keyer_devices.h"
#include "platform/linux/process/signal_idle.h"
#include "support/fake_winkeyer.h"

namespace kori::platform {
namespace {

using testing::FakeWinkeyer;
using ::testing::IsEmpty;
using Kind = FakeWinkeyer::EventKind;

// The speed of most cases: a 20 ms dot keeps them short.
constexpr int kFast = 60;

class WinkeyerDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    keyer = openWinkeyer(fake.deviceName(), {});
    ASSERT_NE(keyer.device, nullptr) << keyer.problem;
    device().setSpeed(kFast);
  }

  void TearDown() override {
    keyer.device.reset();
    EXPECT_THAT(fake.violations(), IsEmpty());
  }

  KeyerDevice& device() { return *keyer.device; }

  // Polls the device as the keyer does until the condition holds; what it
  // reported is added up on the way.
  bool pollUntil(const std::function<bool()>& done) {
    return FakeWinkeyer::waitFor([&] {
      KeyerReport report = device().poll();
      keyedReported += report.charactersKeyed;
      breakInReported |= report.breakIn;
      lostReported |= report.lost;
      return done();
    });
  }

  bool keyedAll(const std::string& text) {
    return pollUntil([&] { return keyedReported >= static_cast<int>(text.size()); }) &&
           fake.keyedText() == text;
  }

  std::string speedsOf() const {
    std::string speeds;
    for (const auto& item : fake.keyed()) speeds += std::to_string(item.wpm) + " ";
    return speeds;
  }

  FakeWinkeyer fake;
  OpenedKeyer keyer;
  int keyedReported = 0;
  bool breakInReported = false;
  bool lostReported = false;
};

TEST_F(WinkeyerDeviceTest, OpensTheHostWithEchoAndTellsWhatItTakes) {
  EXPECT_TRUE(fake.isOpen());
  EXPECT_TRUE(FakeWinkeyer::waitFor([&] { return fake.echoOn() && fake.speed() == kFast; }));
  const KeyerTraits& traits = device().traits();
  EXPECT_EQ(traits.report, KeyedReport::PerCharacter);
  EXPECT_TRUE(traits.speedInBuffer);
  EXPECT_EQ(traits.slowestWpm, 5);
  EXPECT_EQ(traits.fastestWpm, 99);
  EXPECT_EQ(traits.leadStepMs, 10);
  EXPECT_EQ(traits.longestLeadMs, 2500);
  EXPECT_TRUE(traits.ownSidetone);
}

TEST_F(WinkeyerDeviceTest, KeysTheTextAndReportsEachCharacterAsTheChipEchoesIt) {
  device().sendText("TEST QQ3ABC");
  ASSERT_TRUE(keyedAll("TEST QQ3ABC")) << fake.keyedText();
  EXPECT_EQ(keyedReported, 11);
  EXPECT_TRUE(FakeWinkeyer::waitFor([&] { return !fake.pttOn(); }));
  EXPECT_EQ(fake.count(Kind::PttOn), 1);
}

TEST_F(WinkeyerDeviceTest, QuoteAndApostropheGoAsOneMergedSign) {
  device().sendText("\"E'");
  ASSERT_TRUE(keyedAll("\"E\"")) << fake.keyedText();
  EXPECT_EQ(keyedReported, 3);
}

TEST_F(WinkeyerDeviceTest, QueuedSpeedsChangeTheSpeedWhereTheyStand) {
  device().setSpeed(40);
  device().queueSpeed(kFast);
  device().sendText("TE ");
  device().queueSpeed(40);
  device().sendText("QQ");
  ASSERT_TRUE(keyedAll("TE QQ")) << fake.keyedText();
  EXPECT_EQ(speedsOf(), "60 60 60 40 40 ");

  // A message that ends on a queued speed leaves the next one at the set speed.
  device().queueSpeed(kFast);
  device().sendText("E");
  ASSERT_TRUE(keyedAll("TE QQE"));
  device().sendText("T");
  ASSERT_TRUE(keyedAll("TE QQET"));
  EXPECT_EQ(fake.keyed().back().wpm, 40);
}

TEST_F(WinkeyerDeviceTest, ASpeedQueuedAgainTakesNoRoomInTheChip) {
  device().setSpeed(40);
  for (char character : std::string("EEE")) {
    device().queueSpeed(kFast);
    device().sendText(std::string(1, character));
  }
  device().queueSpeed(40);
  device().queueSpeed(40);
  device().sendText("T");
  ASSERT_TRUE(keyedAll("EEET"));
  EXPECT_EQ(speedsOf(), "60 60 60 40 ");
  int speedChanges = 0;
  for (std::uint8_t byte : fake.received()) speedChanges += byte == 0x1C || byte == 0x1E;
  EXPECT_EQ(speedChanges, 2);
}

TEST_F(WinkeyerDeviceTest, ASpeedSetDuringTheTextReachesWhatIsStillBuffered) {
  device().setSpeed(40);
  device().sendText("EEEEEE");
  ASSERT_TRUE(pollUntil([&] { return keyedReported >= 1; }));
  device().setSpeed(kFast);
  ASSERT_TRUE(keyedAll("EEEEEE"));
  EXPECT_EQ(fake.keyed().front().wpm, 40);
  EXPECT_EQ(fake.keyed().back().wpm, kFast);
}

TEST_F(WinkeyerDeviceTest, AbortDropsWhatTheChipHoldsAtOnce) {
  device().sendText("TEST TEST TEST TEST");
  ASSERT_TRUE(pollUntil([&] { return keyedReported >= 2; }));
  device().abort();
  ASSERT_TRUE(FakeWinkeyer::waitFor([&] { return fake.count(Kind::Cleared) == 1; }));
  EXPECT_FALSE(fake.pttOn());
  EXPECT_FALSE(fake.keyDown());
  EXPECT_EQ(fake.buffered(), 0u);
  std::size_t keyedBefore = fake.keyedText().size();
  EXPECT_LT(keyedBefore, 5u);

  // The next text keys again, from its start.
  keyedReported = 0;
  device().sendText("E");
  ASSERT_TRUE(pollUntil([&] { return keyedReported == 1; }));
  EXPECT_EQ(fake.keyedText().substr(keyedBefore), "E");
}

TEST_F(WinkeyerDeviceTest, TextWaitsHereUntilTheChipHasRoom) {
  const std::string text(150, 'E');
  device().sendText(text);
  device().poll();
  auto handedOver = [&] {
    int count = 0;
    for (std::uint8_t byte : fake.received()) count += byte == 'E';
    return count;
  };
  ASSERT_TRUE(FakeWinkeyer::waitFor([&] { return handedOver() > 0; }));
  EXPECT_LT(handedOver(), 64);
  ASSERT_TRUE(pollUntil([&] { return keyedReported >= 10; }));
  EXPECT_GT(handedOver(), 10);  // more went over as the chip keyed
  device().abort();
}

TEST_F(WinkeyerDeviceTest, LeadAndSidetoneGoToTheChip) {
  device().setLead(55);
  EXPECT_TRUE(FakeWinkeyer::waitFor([&] { return fake.leadMs() == 60; }));
  device().setSidetone(false);
  EXPECT_TRUE(FakeWinkeyer::waitFor([&] { return !fake.sidetoneOn(); }));
  device().setSidetone(true);
  EXPECT_TRUE(FakeWinkeyer::waitFor([&] { return fake.sidetoneOn(); }));

  device().sendText("E");
  ASSERT_TRUE(keyedAll("E"));
  auto events = fake.events();
  auto at = [&](Kind kind) {
    for (const auto& event : events)
      if (event.kind == kind) return event.at;
    return FakeWinkeyer::Clock::time_point{};
  };
  EXPECT_GE(at(Kind::KeyDown) - at(Kind::PttOn), std::chrono::milliseconds(60));
}

TEST_F(WinkeyerDeviceTest, APaddleBreakInIsReportedAndTheTextDropped) {
  device().sendText("TEST TEST TEST");
  ASSERT_TRUE(pollUntil([&] { return keyedReported >= 1; }));
  fake.breakIn();
  ASSERT_TRUE(pollUntil([&] { return breakInReported; }));
  int keyedAtBreakIn = keyedReported;
  // Nothing of the dropped text is reported afterwards; new text keys.
  device().sendText("E");
  ASSERT_TRUE(pollUntil([&] { return keyedReported > keyedAtBreakIn; }));
  EXPECT_EQ(keyedReported, keyedAtBreakIn + 1);
  EXPECT_EQ(fake.keyedText().back(), 'E');
}

TEST_F(WinkeyerDeviceTest, AKeyerThatGoesAwayIsLost) {
  device().sendText("TEST");
  fake.hangUp();
  ASSERT_TRUE(pollUntil([&] { return lostReported; }));
  device().sendText("MORE");
  device().abort();
  EXPECT_TRUE(device().poll().lost);
}

// Asked for a sign of life, a chip answers with its status at once, idle or
// keying; a chip that has gone silent says nothing and its caller gives up.
TEST_F(WinkeyerDeviceTest, AskedForASignOfLifeTheChipAnswersWithItsStatus) {
  auto answersWithin = [&](int ms) {
    device().ask();
    auto end = FakeWinkeyer::Clock::now() + std::chrono::milliseconds(ms);
    while (FakeWinkeyer::Clock::now() < end)
      if (device().poll().answered) return true;
    return false;
  };
  EXPECT_TRUE(answersWithin(500)) << "idle";
  device().sendText("TEST TEST");
  ASSERT_TRUE(pollUntil([&] { return keyedReported >= 1; }));
  EXPECT_TRUE(answersWithin(500)) << "keying";
  fake.goSilent();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  while (device().poll().answered) {
  }
  EXPECT_FALSE(answersWithin(500)) << "silent";
}

// The keyboard sender's PTT: on with the command, held between characters,
// off with it.
TEST_F(WinkeyerDeviceTest, PttHeldByTheHostStaysOnBetweenCharacters) {
  EXPECT_TRUE(device().traits().holdsPtt);
  device().holdPtt(true);
  ASSERT_TRUE(FakeWinkeyer::waitFor([&] { return fake.pttOn(); }));
  device().sendText("E");
  ASSERT_TRUE(keyedAll("E"));
  std::this_thread::sleep_for(std::chrono::milliseconds(200));  // past the chip's tail
  EXPECT_TRUE(fake.pttOn());
  device().holdPtt(false);
  EXPECT_TRUE(FakeWinkeyer::waitFor([&] { return !fake.pttOn(); }));
  EXPECT_EQ(fake.count(Kind::PttOn), 1);
}

TEST_F(WinkeyerDeviceTest, ClosingClearsTheBufferThenClosesTheHost) {
  device().sendText("TEST TEST");
  ASSERT_TRUE(pollUntil([&] { return keyedReported >= 1; }));
  keyer.device.reset();
  ASSERT_TRUE(FakeWinkeyer::waitFor([&] { return !fake.isOpen(); }));
  EXPECT_FALSE(fake.pttOn());
  auto events = fake.events();
  ASSERT_GE(events.size(), 2u);
  EXPECT_EQ(events[events.size() - 2].kind, Kind::Cleared);
  EXPECT_EQ(events.back().kind, Kind::HostClose);
}

TEST_F(WinkeyerDeviceTest, AFatalSignalStopsTheChipWithItsOwnBytes) {
  device().sendText("TEST TEST");
  ASSERT_TRUE(pollUntil([&] { return keyedReported >= 1; }));
  idleLineFromSignalHandler();
  ASSERT_TRUE(FakeWinkeyer::waitFor([&] { return !fake.isOpen(); }));
  EXPECT_EQ(fake.count(Kind::Cleared), 1);
  EXPECT_FALSE(fake.pttOn());
  // The device then leaves the closed chip alone: the fake would take a
  // clear-buffer command now as a fault.
}

struct RefusalCase {
  const char* name;
  FakeWinkeyer::Options chip;
  const char* problem;
};

TEST(WinkeyerOpenTest, AChipThatDoesNotAnswerOrIsTooOldIsRefused) {
  const RefusalCase cases[] = {
      {"silent", {23, false}, "no answer from the Winkeyer"},
      {"first generation", {10, true}, "not a Winkeyer 2 or 3 (version 10)"},
      {"unknown generation", {52, true}, "not a Winkeyer 2 or 3 (version 52)"},
  };
  for (const RefusalCase& c : cases) {
    FakeWinkeyer fake(c.chip);
    OpenedKeyer keyer = openWinkeyer(fake.deviceName(), {});
    EXPECT_EQ(keyer.device, nullptr) << c.name;
    EXPECT_EQ(keyer.problem, c.problem) << c.name;
    EXPECT_FALSE(
        FakeWinkeyer::waitFor([&] { return fake.pttOn(); }, std::chrono::milliseconds(20)));
    if (c.chip.answers) {
      // A chip that answered is handed back closed.
      EXPECT_TRUE(FakeWinkeyer::waitFor([&] { return !fake.isOpen(); })) << c.name;
    }
    EXPECT_THAT(fake.violations(), IsEmpty()) << c.name;
  }
}

TEST(WinkeyerOpenTest, DevicesThatMustNotBeOpenedAreRefusedFirst) {
  FakeWinkeyer fake;
  struct stat info {};
  ASSERT_EQ(::stat(fake.deviceName().c_str(), &info), 0);
  char plainFile[] = "/tmp/zt-winkeyer-XXXXXX";
  int fd = ::mkstemp(plainFile);
  ASSERT_GE(fd, 0);
  ::close(fd);

  struct Case {
    std::string device;
    std::vector<std::uint64_t> consoles;
    const char* problem;
  };
  const Case cases[] = {
      {"/nonexistent/ttyUSB9", {}, "missing"},
      {plainFile, {}, "not a character device"},
      {fake.deviceName(), {info.st_rdev}, "a console, never a key line"},
  };
  for (const Case& c : cases) {
    OpenedKeyer keyer = openWinkeyer(c.device, c.consoles);
    EXPECT_EQ(keyer.device, nullptr) << c.device;
    EXPECT_EQ(keyer.problem, c.problem) << c.device;
  }
  ::unlink(plainFile);
  // Nothing reached the chip behind the refused console.
  EXPECT_THAT(fake.received(), IsEmpty());
}

}  // namespace
}  // namespace kori::platform
