// SPDX-License-Identifier: GPL-3.0-or-later
// The fake chip itself: it must catch a host that breaks the protocol, and
// what it keys must be Morse, or the device tests would prove nothing.
#include "support/fake_winkeyer.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "platform/linux/keyers/keyer_devices.h"
#include "support/morse_code.h"

namespace kori::testing {
namespace {

using ::testing::IsEmpty;

// A host that writes raw bytes to the fake's line.
class RawHost {
 public:
  explicit RawHost(const std::string& device) {
    fd_ = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    struct termios raw {};
    ::tcgetattr(fd_, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(fd_, TCSANOW, &raw);
  }
  ~RawHost() { ::close(fd_); }
  void write(const std::string& bytes) {
    EXPECT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

 private:
  int fd_ = -1;
};

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text.push_back(static_cast<char>(value));
  return text;
}

TEST(FakeWinkeyerTest, NotesEveryByteTheProtocolDoesNotAllowThere) {
  const std::string open = bytes({0x00, 0x02});
  struct Case {
    std::string written;
    const char* violation;
  };
  const Case cases[] = {
      {bytes({0x02, 20}), "command 0x02 while the host is closed"},
      {"E", "command 0x45 while the host is closed"},
      {open + open, "host open while open"},
      {open + bytes({0x02, 3}), "speed 3"},
      {open + bytes({0x1C, 100}), "buffered speed 100"},
      {open + bytes({0x01, 0x00}), "sidetone value 0x00"},
      {open + bytes({0x04, 251, 0}), "PTT timing out of range"},
      {open + bytes({0x1B, 'S', '$'}), "merge of 0x53 and 0x24"},
      {open + "$", "character 0x24 has no Morse here"},
      {open + bytes({0x07}), "byte 0x07 starts no command"},
      {open + bytes({0x00, 0x10}), "admin command 0x10 not expected"},
      {open + std::string(130, 'E'), "buffer overflow"},
  };
  for (const Case& c : cases) {
    FakeWinkeyer fake;
    RawHost host(fake.deviceName());
    host.write(c.written);
    EXPECT_TRUE(FakeWinkeyer::waitFor([&] { return !fake.violations().empty(); })) << c.violation;
    ASSERT_FALSE(fake.violations().empty());
    EXPECT_EQ(fake.violations().front(), c.violation);
  }
}

TEST(FakeWinkeyerTest, AcceptsTheCommandsAHostSendsInAnyOrder) {
  FakeWinkeyer fake;
  RawHost host(fake.deviceName());
  host.write(bytes({0x13, 0x13, 0x00, 0x04, 0x55, 0x00, 0x02, 0x0E, 0x04, 0x02, 0,    0x02, 99,
                    0x04, 250,  250,  0x01, 0x8A, 0x15, 0x1C, 5,    0x1E, 0x0A, 0x00, 0x03}));
  ASSERT_TRUE(
      FakeWinkeyer::waitFor([&] { return fake.count(FakeWinkeyer::EventKind::HostClose); }));
  EXPECT_THAT(fake.violations(), IsEmpty());
}

TEST(FakeWinkeyerTest, KeysMorseThatReadsBackAsTheText) {
  FakeWinkeyer fake;
  platform::OpenedKeyer keyer = platform::openWinkeyer(fake.deviceName(), {});
  ASSERT_NE(keyer.device, nullptr) << keyer.problem;
  keyer.device->setSpeed(48);  // 25 ms dot
  keyer.device->sendText("PARIS 73");
  ASSERT_TRUE(FakeWinkeyer::waitFor([&] {
    keyer.device->poll();
    return fake.keyedText() == "PARIS 73" && !fake.pttOn();
  }));
  std::vector<Mark> marks;
  // The edge of the key-down being read; none before the first.
  FakeWinkeyer::Clock::time_point down{};
  bool keyDown = false;
  auto origin = fake.events().front().at;
  auto micros = [&](FakeWinkeyer::Clock::time_point at) {
    return std::chrono::duration_cast<std::chrono::microseconds>(at - origin).count();
  };
  for (const auto& event : fake.events()) {
    if (event.kind == FakeWinkeyer::EventKind::KeyDown) {
      down = event.at;
      keyDown = true;
    }
    if (event.kind == FakeWinkeyer::EventKind::KeyUp && keyDown) {
      marks.push_back({micros(down), micros(event.at)});
      keyDown = false;
    }
  }
  EXPECT_EQ(decodeMorse(marks, 25000, MarkLengths::Nearest), "PARIS 73");
  EXPECT_THAT(fake.violations(), IsEmpty());
}

}  // namespace
}  // namespace kori::testing
