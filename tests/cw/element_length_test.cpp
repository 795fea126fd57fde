// SPDX-License-Identifier: GPL-3.0-or-later
// Every key-down keeps its full length from its own edge, whatever happens
// around it: waits that overshoot, keys that arrive during an element, keys
// whose handling takes long, and a stop pressed at any moment.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "cw/software_keyer.h"
#include "keyer_fixture.h"
#include "platform/keys.h"

namespace kori::cw {
namespace {

namespace keys = platform::keys;

constexpr std::int64_t kUnit = 20 * kMs;
// The most a key-down's end is set early for the machine's usual wake-up.
constexpr std::int64_t kMostAllowedLateness = 250;

// The fake whose sleeps overshoot, as a sleep that read a slow key or lost
// the processor would: each wait taken while the key is down (or up) wakes
// late by the next entry of its table, cyclically.
class OvershootingPlatform : public platform::FakePlatform {
 public:
  std::vector<std::int64_t> lateInKeyDown{0};
  std::vector<std::int64_t> lateInSilence{0};
  // A sleep during which a key pressed by pressDelayedKey arrives wakes this
  // long after the key, as a read that waits out the terminal's Esc delay.
  std::int64_t escDelay = 0;

  void pressDelayedKey(std::uint8_t character, std::int64_t atMicros) {
    pressKey(character, atMicros);
    delayedKeys_.push_back(atMicros);
  }

  void setLine(LineState state) override {
    FakePlatform::setLine(state);
    line_ = state;
  }
  bool waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) override {
    bool sleeps = deadlineMicros > nowMicros();
    for (std::int64_t& arrival : delayedKeys_) {
      if (arrival > nowMicros() && arrival <= deadlineMicros) {
        deadlineMicros = std::max(deadlineMicros, arrival + escDelay);
        arrival = -1;
      }
    }
    bool keyWaiting = FakePlatform::waitUntil(deadlineMicros, wakeOnKey);
    if (sleeps) {
      bool down = line_ == LineState::KeyDown;
      std::vector<std::int64_t>& table = down ? lateInKeyDown : lateInSilence;
      std::size_t& index = down ? keyDownWaits_ : silenceWaits_;
      advance(table[index++ % table.size()]);
    }
    return keyWaiting;
  }

 private:
  LineState line_ = LineState::Idle;
  std::vector<std::int64_t> delayedKeys_;
  std::size_t keyDownWaits_ = 0;
  std::size_t silenceWaits_ = 0;
};

// One element of a text as it is due: its key-down and the silence after it
// (one unit inside a character, three after it, six after a word).
struct Element {
  std::int64_t length;
  std::int64_t silenceAfter;
};

std::vector<Element> elementsOf(std::string_view text, std::int64_t unit) {
  std::vector<Element> elements;
  for (char character : text) {
    if (character == ' ') {
      if (!elements.empty()) elements.back().silenceAfter += 3 * unit;
      continue;
    }
    for (char element : itu().at(character))
      elements.push_back({(element == '-' ? 3 : 1) * unit, unit});
    elements.back().silenceAfter += 2 * unit;
  }
  return elements;
}

// A host that takes every waiting key and spends virtual time on it.
struct SlowKeyHost : KeyerHost {
  platform::FakePlatform* fake = nullptr;
  std::int64_t handlerMicros = 0;
  std::vector<std::int64_t> keysTaken;  // when each key was read

  void showScreen() override {}
  bool takeWaitingKey() override {
    if (!fake->keyWaiting()) return false;
    fake->readKey();
    keysTaken.push_back(fake->nowMicros());
    fake->advance(handlerMicros);
    return true;
  }
};

// The text's characters and word gaps at one unit.
struct TextSource : SendSource {
  std::string text;
  std::size_t position = 0;
  SendItem next() override {
    if (position >= text.size()) return endItem();
    char character = text[position++];
    return character == ' ' ? gapItem(3, 20) : characterItem(character, 20);
  }
};

// Each case runs on a platform of its own, installed for it.
class ElementLengthTest : public KeyerTest {
 protected:
  void SetUp() override {
    KeyerTest::SetUp();
    contest::state.dotLength = 20;
  }
  void TearDown() override {
    platform::install(&fake);
    KeyerTest::TearDown();
  }
};

TEST_F(ElementLengthTest, OvershotWaitsNeverBendAKeyDownNorSquashTheSilenceAfterIt) {
  struct Case {
    const char* name;
    std::vector<std::int64_t> lateInKeyDown;
    std::vector<std::int64_t> lateInSilence;
  };
  const Case cases[] = {
      {"silences wake a little late", {0}, {1 * kMs, 3 * kMs, 0, 400}},
      {"silences overshoot by units", {0}, {0, 50 * kMs, 0, 0, 130 * kMs, 7 * kMs}},
      {"key-downs overshoot", {0, 7 * kMs, 30 * kMs, 2 * kMs}, {0}},
      {"both overshoot", {90, 25 * kMs, 0}, {45 * kMs, 900, 0, 110 * kMs, 3 * kMs}},
  };
  const std::string text = "CQ TEST QQ0XYZ";
  const std::vector<Element> due = elementsOf(text, kUnit);
  for (const Case& c : cases) {
    OvershootingPlatform late;
    late.lateInKeyDown = c.lateInKeyDown;
    late.lateInSilence = c.lateInSilence;
    platform::install(&late);
    send("CQ TEST $");
    std::vector<Mark> keyed = marksOf(late.lineChanges());

    ASSERT_EQ(keyed.size(), due.size()) << c.name;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      // Only the key-down's own late wake adds to it; nothing takes from it
      // but the usual lateness the keyer allows for its end (0.25 ms at most).
      std::int64_t ownLateness = c.lateInKeyDown[i % c.lateInKeyDown.size()];
      EXPECT_LE(keyed[i].length(), due[i].length + ownLateness) << c.name << ", element " << i;
      EXPECT_GE(keyed[i].length(), due[i].length - kMostAllowedLateness)
          << c.name << ", element " << i;
      if (i + 1 < keyed.size()) {
        std::int64_t silence = keyed[i + 1].start - keyed[i].end;
        EXPECT_GE(silence, due[i].silenceAfter - due[i].silenceAfter / 4)
            << c.name << ", after element " << i;
      }
    }
  }
}

TEST_F(ElementLengthTest, SmallLatenessIsCaughtUpInTheSilencesSoALongTextDoesNotDrift) {
  OvershootingPlatform late;
  platform::install(&late);
  late.lateInSilence = {1 * kMs, 3 * kMs, 0, 2 * kMs};
  late.lateInKeyDown = {500, 1 * kMs};
  std::string text;
  while (text.size() + 18 <= 250) text += "CQ TEST DE QQ3ABC ";
  send(text);
  int units = 0;
  for (char character : text) units += character == ' ' ? 3 : wordUnits(std::string(1, character));
  // At most one wait's lateness is seen at the end, never their sum.
  std::int64_t ideal = (50 + 20 * units) * kMs;
  EXPECT_GE(late.lineChanges().back().atMicros, ideal);
  EXPECT_LE(late.lineChanges().back().atMicros, ideal + 3 * kMs);
}

TEST_F(ElementLengthTest, KeysArriveDuringElementsAndAreTakenOnlyWhileTheKeyIsUp) {
  struct Case {
    std::int64_t handlerMicros;  // how long each key's handling takes
  };
  // Keys at moments inside dots, dashes and the gaps of "TEST 5NN".
  const std::int64_t keyTimes[] = {5 * kMs,   30 * kMs,  61 * kMs,  95 * kMs, 130 * kMs,
                                   201 * kMs, 333 * kMs, 400 * kMs, 555 * kMs};
  const std::string text = "TEST 5NN";
  const std::vector<Element> due = elementsOf(text, kUnit);
  for (const Case& c : {Case{0}, Case{5 * kMs}, Case{25 * kMs}, Case{100 * kMs}}) {
    OvershootingPlatform onTime;
    platform::install(&onTime);
    for (std::int64_t at : keyTimes) onTime.pressKey('x', at);
    SlowKeyHost host;
    host.fake = &onTime;
    host.handlerMicros = c.handlerMicros;
    TextSource source;
    source.text = text;
    SoftwareKeyer keyer;
    keyer.send(source, 0, host);
    std::vector<Mark> keyed = marksOf(onTime.lineChanges());

    ASSERT_EQ(keyed.size(), due.size()) << c.handlerMicros;
    for (std::size_t i = 0; i < keyed.size(); ++i)
      EXPECT_EQ(keyed[i].length(), due[i].length) << c.handlerMicros << ", element " << i;
    for (std::int64_t taken : host.keysTaken) {
      for (const Mark& mark : keyed) {
        bool inside = taken > mark.start && taken < mark.end;
        EXPECT_FALSE(inside) << "a key read during a key-down at " << taken;
      }
    }
    EXPECT_EQ(host.keysTaken.size(), std::size(keyTimes)) << c.handlerMicros;
  }
}

// A terminal read that waits out its Esc delay inside the sleep: a sleep
// during which an Esc arrives wakes that delay after it, however soon it was
// due to end. Wherever the Esc falls, no key-down is shorter than its
// element (one that the Esc fell into is stretched by the delay: that is the
// read's, not the keyer's), the others are exact, and the character in
// progress is completed and none follows.
TEST_F(ElementLengthTest, EscWithAReadThatWaitsOutItsDelayStopsAtTheNextCharacter) {
  struct Case {
    std::int64_t escAt;  // "TEST" at 20 ms after the 50 ms lead: T 50-170, E -250, S -410
    const char* keyed;
  };
  const Case cases[] = {
      {20 * kMs, "T"},     // in the lead
      {60 * kMs, "T"},     // during the dash of T
      {115 * kMs, "T"},    // in the gap after it
      {160 * kMs, "T"},    // at the end of the character gap
      {180 * kMs, "TE"},   // during E
      {200 * kMs, "TE"},   // in the gap after E
      {255 * kMs, "TES"},  // during the first dot of S
      {280 * kMs, "TES"},  // in the gap after it
      {345 * kMs, "TES"},  // during its last dot
  };
  for (const Case& c : cases) {
    OvershootingPlatform late;
    late.escDelay = 100 * kMs;
    platform::install(&late);
    cw::sending = SendingState{};
    late.pressDelayedKey(keys::kEsc, c.escAt);
    send("TEST");
    std::vector<Mark> keyed = marksOf(late.lineChanges());

    // The gap the Esc was read in is longer, so elements are counted rather
    // than read back as text.
    std::vector<Element> due = elementsOf(c.keyed, kUnit);
    ASSERT_EQ(keyed.size(), due.size()) << c.escAt;
    for (std::size_t i = 0; i < keyed.size(); ++i) {
      bool escDuring = c.escAt > keyed[i].start && c.escAt < keyed[i].end;
      if (escDuring) {
        EXPECT_GE(keyed[i].length(), due[i].length) << c.escAt << ", element " << i;
      } else {
        EXPECT_EQ(keyed[i].length(), due[i].length) << c.escAt << ", element " << i;
      }
    }
    EXPECT_EQ(late.lineChanges().back().state, LineState::Idle);
  }
}

}  // namespace
}  // namespace kori::cw
