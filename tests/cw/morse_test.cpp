#include "cw/morse.h"

#include "console/console.h"
#include "keyer_fixture.h"

namespace kori::cw {
namespace {

class MorseTest : public KeyerTest {};

std::string asDigits(const std::string& dotsAndDashes) {
  std::string digits;
  for (char element : dotsAndDashes) digits.push_back(element == '-' ? '3' : '1');
  return digits;
}

TEST_F(MorseTest, LettersDigitsSlashAndQuestionMarkAreInternationalMorse) {
  for (const auto& [character, pattern] : itu())
    EXPECT_EQ(morsePattern(character), asDigits(pattern)) << character;
}

TEST_F(MorseTest, QuoteAndApostropheShareDotDotDotDashDot) {
  EXPECT_EQ(morsePattern('"'), "11131");
  EXPECT_EQ(morsePattern('\''), "11131");
}

TEST_F(MorseTest, EveryOtherCodeFrom34To90IsBlankAndCodesOutsideHaveNone) {
  for (int code = 0; code < 256; ++code) {
    auto character = static_cast<char>(code);
    if (itu().count(character) || character == '"' || character == '\'') continue;
    EXPECT_TRUE(morsePattern(character).empty()) << code;
  }
}

TEST_F(MorseTest, AnEAtThirtyMsIsThirtyDownThirtyUpAndSixtyMore) {
  KeyingSchedule schedule = startSchedule();
  keyCharacter(schedule, 'E', 30);
  ASSERT_EQ(fake.portWrites().size(), 2u);
  EXPECT_EQ(fake.portWrites()[0].atMicros, 0);
  EXPECT_EQ(fake.portWrites()[0].value, 3);  // key down, PTT on
  EXPECT_EQ(fake.portWrites()[1].atMicros, 30 * kMs);
  EXPECT_EQ(fake.portWrites()[1].value, 2);  // key up, PTT stays
  EXPECT_EQ(fake.nowMicros(), 120 * kMs);
  ASSERT_EQ(fake.tones().size(), 2u);
  EXPECT_EQ(fake.tones()[0].hertz, 600);
  EXPECT_EQ(fake.tones()[1].atMicros, 30 * kMs);
  EXPECT_EQ(fake.tones()[1].hertz, 0);
}

TEST_F(MorseTest, CharactersTakeTheirUnitsAndCodesWithoutAnEntryTakeNoTime) {
  struct Case {
    char character;
    int units;
    std::size_t keyDowns;
  };
  const Case cases[] = {
      {'0', 22, 5},  // 5 dashes, 5 gaps, 2 more
      {'E', 4, 1},  {'T', 6, 1}, {'?', 18, 6}, {'@', 2, 0}, {':', 2, 0}, {'=', 2, 0},
      {'#', 2, 0},  {' ', 0, 0}, {'!', 0, 0},  {'a', 0, 0}, {'[', 0, 0}, {'\x7f', 0, 0},
  };
  for (const Case& c : cases) {
    fake.clearRecords();
    std::int64_t start = fake.nowMicros();
    KeyingSchedule schedule = startSchedule();
    keyCharacter(schedule, c.character, 20);
    EXPECT_EQ(fake.nowMicros() - start, c.units * 20 * kMs) << c.character;
    EXPECT_EQ(marks().size(), c.keyDowns) << c.character;
  }
}

TEST_F(MorseTest, WithTheSoundOffTheLineIsKeyedAlikeAndTheSpeakerStaysSilent) {
  KeyingSchedule withSound = startSchedule();
  keyCharacter(withSound, 'Q', 30);
  std::vector<Mark> soundMarks = marks();
  std::int64_t soundEnd = fake.nowMicros();

  fake.clearRecords();
  contest::state.soundOn = false;
  KeyingSchedule silent = startSchedule();
  keyCharacter(silent, 'Q', 30);
  std::vector<Mark> silentMarks = marks();
  ASSERT_EQ(silentMarks.size(), soundMarks.size());
  for (std::size_t i = 0; i < silentMarks.size(); ++i) {
    EXPECT_EQ(silentMarks[i].start - soundEnd, soundMarks[i].start);
    EXPECT_EQ(silentMarks[i].length(), soundMarks[i].length());
  }
  for (const auto& tone : fake.tones()) EXPECT_EQ(tone.hertz, 0);
}

// A keystroke handler for the watching variant that changes the unit it is
// given and may take time, as screen work would.
struct HandlerProbe {
  platform::FakePlatform* fake = nullptr;
  std::uint16_t unit = 10;
  std::uint16_t unitAfterKey = 10;
  std::int64_t handlerMicros = 0;
  std::vector<std::int64_t> calls;
};
HandlerProbe probe;

void probeHandler() {
  console::readKey();
  probe.calls.push_back(probe.fake->nowMicros());
  probe.unit = probe.unitAfterKey;
  probe.fake->advance(probe.handlerMicros);
}

class WatchingKeyTest : public KeyerTest {
 protected:
  void SetUp() override {
    KeyerTest::SetUp();
    probe = HandlerProbe{};
    probe.fake = &fake;
  }
  void key(char character) {
    KeyingSchedule schedule = startSchedule();
    keyCharacter(schedule, character, probe.unit, probeHandler);
  }
};

TEST_F(WatchingKeyTest, KeysAreHandledAfterKeyUpAfterTheElementGapAndAfterTheCharacter) {
  fake.pressKey('a', 5 * kMs);   // during the dot of 'A' (0..10)
  fake.pressKey('b', 25 * kMs);  // during the dash (20..50)
  fake.pressKey('c', 55 * kMs);  // during the element gap after it (50..60)
  fake.pressKey('d', 65 * kMs);  // during the character gap (60..80)
  key('A');
  EXPECT_EQ(probe.calls, (std::vector<std::int64_t>{10 * kMs, 50 * kMs, 60 * kMs, 80 * kMs}));
}

TEST_F(WatchingKeyTest, TheUnitIsReadAfreshBeforeEveryWait) {
  probe.unitAfterKey = 20;
  fake.pressKey('x', 5 * kMs);  // handled at the key-up of the first dash, at 30 ms
  key('0');
  std::vector<Mark> keyed = marks();
  ASSERT_EQ(keyed.size(), 5u);
  EXPECT_EQ(keyed[0].length(), 30 * kMs);
  EXPECT_EQ(keyed[1].start, 50 * kMs);  // the gap already at 20 ms
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(keyed[i].length(), 60 * kMs);
  EXPECT_EQ(fake.nowMicros(), 50 * kMs + 4 * 80 * kMs + 40 * kMs);
}

TEST_F(WatchingKeyTest, HandlerTimeWithinAGapDoesNotLengthenIt) {
  probe.handlerMicros = 6 * kMs;  // less than the 10 ms gap it starts in
  fake.pressKey('x', 2 * kMs);    // handled at the first key-up, 10 ms
  key('S');
  std::vector<Mark> keyed = marks();
  ASSERT_EQ(keyed.size(), 3u);
  EXPECT_EQ(keyed[1].start, 20 * kMs);
  EXPECT_EQ(keyed[2].start, 40 * kMs);
  EXPECT_EQ(fake.nowMicros(), 80 * kMs);
}

TEST_F(WatchingKeyTest, AHandlerLongerThanItsGapIsFollowedAtOnceByAFullElement) {
  struct Case {
    std::int64_t keyAt;  // during the first dot of 'S' or during the gap after it
    std::int64_t handledAt;
  };
  for (const Case& c : {Case{2 * kMs, 10 * kMs}, Case{15 * kMs, 20 * kMs}}) {
    fake.clearRecords();
    fake.pressKey('x', fake.nowMicros() + c.keyAt);
    probe.calls.clear();
    probe.handlerMicros = 25 * kMs;
    std::int64_t start = fake.nowMicros();
    key('S');
    std::vector<Mark> keyed = marks();
    ASSERT_EQ(keyed.size(), 3u);
    // The next key-down comes as soon as the handler is done, never shortened.
    EXPECT_EQ(keyed[1].start - start, c.handledAt + 25 * kMs);
    EXPECT_EQ(keyed[1].length(), 10 * kMs);
    EXPECT_EQ(keyed[2].start - keyed[1].end, 10 * kMs);
    EXPECT_EQ(keyed[2].length(), 10 * kMs);
  }
}

}  // namespace
}  // namespace kori::cw
