// SPDX-License-Identifier: GPL-3.0-or-later
// What the keyer tests share: a fixture with the Morse table built, and
// readers that turn the fake's record of line changes back into key-down
// intervals, lengths in units and text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "contest/contest_state.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "platform/platform.h"
#include "support/morse_code.h"
#include "support/program_fixture.h"
#include "ui/sending_keys.h"

namespace kori::cw {

using platform::LineState;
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

// Key-down intervals of a record of line changes, in the order keyed.
inline std::vector<Mark> marksOf(const std::vector<platform::FakePlatform::LineChange>& changes) {
  std::vector<Mark> result;
  bool down = false;
  for (const auto& change : changes) {
    bool isDown = change.state == LineState::KeyDown;
    if (isDown && !down) result.push_back({change.atMicros, change.atMicros});
    if (!isDown && down) result.back().end = change.atMicros;
    down = isDown;
  }
  return result;
}

// Every key-down that PTT did not lead by the lead time: one straight from
// idle, or one too soon after PTT went on. Empty when PTT always led.
inline std::vector<std::string> pttLeadFaults(
    const std::vector<platform::FakePlatform::LineChange>& changes, std::int64_t leadMicros) {
  std::vector<std::string> faults;
  LineState line = LineState::Idle;
  std::int64_t pttSince = 0;
  for (const auto& change : changes) {
    if (change.state == LineState::Ptt && line == LineState::Idle) pttSince = change.atMicros;
    if (change.state == LineState::KeyDown && line == LineState::Idle)
      faults.push_back("key-down at " + std::to_string(change.atMicros) + " straight from idle");
    else if (change.state == LineState::KeyDown && change.atMicros - pttSince < leadMicros)
      faults.push_back("key-down at " + std::to_string(change.atMicros) + ", " +
                       std::to_string(change.atMicros - pttSince) + " us after PTT");
    line = change.state;
  }
  return faults;
}

// The fake with the costs of a real machine: each line change and each screen
// update takes time and every sleep wakes late, so keying that waited for
// relative times would drift.
class SlowPlatform : public platform::FakePlatform {
 public:
  std::int64_t writeMicros = 150;
  std::int64_t presentMicros = 400;
  std::int64_t wakeLateMicros = 90;
  std::int64_t readKeyMicros = 0;  // a keystroke whose handling takes time

  void setLine(LineState state) override {
    FakePlatform::setLine(state);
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
    contest::state.ownCall = "QQ0XYZ";
  }

  // A message sent as the program sends it, with the ui's keys, lamp and field.
  static void send(std::string_view text) { sendMessage(text, ui::sendingHost()); }

  std::vector<Mark> marks() const { return marksOf(fake.lineChanges()); }

  std::string keyedText(int unitMs) const { return decodeMorse(marks(), unitMs * kMs); }

  std::int64_t lastChangeTime() const {
    return fake.lineChanges().empty() ? -1 : fake.lineChanges().back().atMicros;
  }
  LineState lastLineState() const { return fake.lineChanges().back().state; }
  // When the line went back to idle at the end.
  std::int64_t idleAt() const {
    EXPECT_EQ(lastLineState(), LineState::Idle);
    return lastChangeTime();
  }
};

}  // namespace kori::cw
