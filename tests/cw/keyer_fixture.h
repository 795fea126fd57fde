// What the keyer tests share: a fixture with the Morse table built and COM1's
// line values, and readers that turn the fake's record of line writes back
// into key-down intervals, lengths in units and text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_state.h"
#include "cw/key_line.h"
#include "cw/morse.h"
#include "support/morse_code.h"
#include "support/program_fixture.h"

namespace kori::cw {

using testing::decodeMorse;
using testing::itu;
using testing::Mark;

inline constexpr std::int64_t kMs = 1000;  // virtual microseconds per millisecond

// Units a word of ITU characters takes from its first key-down to the end of
// its last character gap: each element, a one-unit gap after it, two more
// units after the character.
inline int wordUnits(std::string_view word) {
  int units = 0;
  for (char character : word) {
    for (char element : itu().at(character)) units += (element == '-' ? 3 : 1) + 1;
    units += 2;
  }
  return units;
}

// Key-down intervals of a record of line writes, in the order keyed.
inline std::vector<Mark> marksOf(const std::vector<platform::FakePlatform::PortWrite>& writes,
                                 std::uint8_t keyDownValue) {
  std::vector<Mark> result;
  bool down = false;
  for (const auto& write : writes) {
    bool isDown = write.value == keyDownValue;
    if (isDown && !down) result.push_back({write.atMicros, write.atMicros});
    if (!isDown && down) result.back().end = write.atMicros;
    down = isDown;
  }
  return result;
}

// The fake with the costs of a real machine: each line write and each screen
// update takes time and every sleep wakes late, so keying that waited for
// relative times would drift.
class SlowPlatform : public platform::FakePlatform {
 public:
  std::int64_t writeMicros = 150;
  std::int64_t presentMicros = 400;
  std::int64_t wakeLateMicros = 90;
  std::int64_t readKeyMicros = 0;  // a keystroke whose handling takes time

  void writePort(std::uint8_t value) override {
    FakePlatform::writePort(value);
    advance(writeMicros);
  }
  void present(const platform::Screen& screen) override {
    FakePlatform::present(screen);
    advance(presentMicros);
  }
  bool waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) override {
    bool sleeps = deadlineMicros > nowMicros();
    bool keyWaiting = FakePlatform::waitUntil(deadlineMicros, wakeOnKey);
    if (sleeps) advance(wakeLateMicros);
    return keyWaiting;
  }
  platform::Key readKey() override {
    platform::Key key = FakePlatform::readKey();
    advance(readKeyMicros);
    return key;
  }
};

// The fake that keeps every screen it was shown, with its virtual time.
class ScreenRecordingPlatform : public platform::FakePlatform {
 public:
  struct Shown {
    std::int64_t atMicros;
    platform::Screen screen;
  };
  std::vector<Shown> shown;
  void present(const platform::Screen& screen) override {
    FakePlatform::present(screen);
    shown.push_back({nowMicros(), screen});
  }
};

class KeyerTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    initMorseTable();
    keyLine = keyLineFor(1, 0);  // COM1: idle 0, PTT 2, key down 3
    contest::state.ownCall = "QQ0XYZ";
  }

  std::vector<Mark> marks() const { return marksOf(fake.portWrites(), keyLine.keyDownValue); }

  std::string keyedText(int unitMs) const { return decodeMorse(marks(), unitMs * kMs); }

  // Virtual time of the first write of a value, -1 when there is none.
  std::int64_t firstWriteOf(std::uint8_t value) const {
    for (const auto& write : fake.portWrites())
      if (write.value == value) return write.atMicros;
    return -1;
  }
  std::int64_t lastWriteTime() const {
    return fake.portWrites().empty() ? -1 : fake.portWrites().back().atMicros;
  }
  std::uint8_t lastWriteValue() const { return fake.portWrites().back().value; }
  // When the line went back to idle at the end.
  std::int64_t idleAt() const {
    EXPECT_EQ(lastWriteValue(), keyLine.idleValue);
    return lastWriteTime();
  }
};

}  // namespace kori::cw
