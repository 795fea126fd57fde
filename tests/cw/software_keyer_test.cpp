// SPDX-License-Identifier: GPL-3.0-or-later
// The keyer that times the Morse itself: the element timing of one character
// with the keys taken between its elements, and a whole transmission as the
// keyer runs it for its source.
#include "cw/software_keyer.h"

#include <functional>
#include <stdexcept>
#include <vector>

#include "keyer_fixture.h"

namespace kori::cw {
namespace {

// A host that notes when it was asked to show the screen and, when told to,
// takes the waiting keys; each key may do something and take time.
struct ProbeHost : KeyerHost {
  platform::FakePlatform* fake = nullptr;
  bool takesKeys = false;
  std::int64_t handlerMicros = 0;
  std::function<void()> onKey;
  std::vector<std::int64_t> shown;      // virtual times of showScreen
  std::vector<std::int64_t> keysTaken;  // virtual times the keys were read

  void showScreen() override { shown.push_back(fake->nowMicros()); }
  bool takeWaitingKey() override {
    if (!takesKeys || !fake->keyWaiting()) return false;
    fake->readKey();
    keysTaken.push_back(fake->nowMicros());
    if (onKey) onKey();
    fake->advance(handlerMicros);
    return true;
  }
};

// A source of fixed items that notes when the keyer calls it.
struct ListSource : SendSource {
  platform::FakePlatform* fake = nullptr;
  std::vector<SendItem> items;
  std::size_t nextIndex = 0;
  std::function<void()> onNext;  // runs before each item is given
  std::int64_t begunAt = -1;
  std::size_t changesAtBegin = 0;
  std::vector<std::int64_t> sentAt;
  std::int64_t finishedAt = -1;
  LineState lineAtFinish = LineState::Idle;

  void begin() override {
    begunAt = fake->nowMicros();
    changesAtBegin = fake->lineChanges().size();
  }
  SendItem next() override {
    if (onNext) onNext();
    return nextIndex < items.size() ? items[nextIndex++] : endItem();
  }
  void sent(const SendItem&) override { sentAt.push_back(fake->nowMicros()); }
  void finished() override {
    finishedAt = fake->nowMicros();
    lineAtFinish = fake->lineChanges().back().state;
  }
};

class SoftwareKeyerTest : public KeyerTest {
 protected:
  void SetUp() override {
    KeyerTest::SetUp();
    host.fake = &fake;
    source.fake = &fake;
  }
  // One character on a schedule of its own, as keyCharacter keys it.
  void key(char character, std::uint16_t unitMs) {
    KeyingSchedule schedule = startSchedule();
    keyCharacter(schedule, character, unitMs, host);
  }
  void send(std::vector<SendItem> items, std::uint16_t leadMs = 0) {
    source.items = std::move(items);
    source.nextIndex = 0;
    keyer.send(source, leadMs, host);
  }

  ProbeHost host;
  ListSource source;
  SoftwareKeyer keyer;
};

TEST_F(SoftwareKeyerTest, AnEAtThirtyMsIsThirtyDownThirtyUpAndSixtyMore) {
  key('E', 30);
  ASSERT_EQ(fake.lineChanges().size(), 2u);
  EXPECT_EQ(fake.lineChanges()[0].atMicros, 0);
  EXPECT_EQ(fake.lineChanges()[0].state, LineState::KeyDown);
  EXPECT_EQ(fake.lineChanges()[1].atMicros, 30 * kMs);
  EXPECT_EQ(fake.lineChanges()[1].state, LineState::Ptt);  // key up, PTT stays
  EXPECT_EQ(fake.nowMicros(), 120 * kMs);
  ASSERT_EQ(fake.tones().size(), 2u);
  EXPECT_EQ(fake.tones()[0].hertz, 600);
  EXPECT_EQ(fake.tones()[1].atMicros, 30 * kMs);
  EXPECT_EQ(fake.tones()[1].hertz, 0);
  // The screen is shown before each of the three waits.
  EXPECT_EQ(host.shown, (std::vector<std::int64_t>{0, 30 * kMs, 60 * kMs}));
}

TEST_F(SoftwareKeyerTest, CharactersTakeTheirUnitsAndCodesWithoutAnEntryTakeNoTime) {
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
    key(c.character, 20);
    EXPECT_EQ(fake.nowMicros() - start, c.units * 20 * kMs) << c.character;
    EXPECT_EQ(marks().size(), c.keyDowns) << c.character;
  }
}

TEST_F(SoftwareKeyerTest, WithTheSoundOffTheLineIsKeyedAlikeAndTheSpeakerStaysSilent) {
  key('Q', 30);
  std::vector<Mark> soundMarks = marks();
  std::int64_t soundEnd = fake.nowMicros();

  fake.clearRecords();
  contest::state.soundOn = false;
  key('Q', 30);
  std::vector<Mark> silentMarks = marks();
  ASSERT_EQ(silentMarks.size(), soundMarks.size());
  for (std::size_t i = 0; i < silentMarks.size(); ++i) {
    EXPECT_EQ(silentMarks[i].start - soundEnd, soundMarks[i].start);
    EXPECT_EQ(silentMarks[i].length(), soundMarks[i].length());
  }
  for (const auto& tone : fake.tones()) EXPECT_EQ(tone.hertz, 0);
}

TEST_F(SoftwareKeyerTest, KeysAreTakenAfterKeyUpAfterTheElementGapAndAfterTheCharacter) {
  host.takesKeys = true;
  fake.pressKey('a', 5 * kMs);   // during the dot of 'A' (0..10)
  fake.pressKey('b', 25 * kMs);  // during the dash (20..50)
  fake.pressKey('c', 55 * kMs);  // during the element gap after it (50..60)
  fake.pressKey('d', 65 * kMs);  // during the character gap (60..80)
  key('A', 10);
  EXPECT_EQ(host.keysTaken, (std::vector<std::int64_t>{10 * kMs, 50 * kMs, 60 * kMs, 80 * kMs}));
}

TEST_F(SoftwareKeyerTest, ASpeedChangeAppliesFromTheNextWaitOfTheCharacterBeingKeyed) {
  host.takesKeys = true;
  host.onKey = [this] { keyer.changeSpeed(20); };
  fake.pressKey('x', 5 * kMs);  // taken at the key-up of the first dash, at 30 ms
  send({characterItem('0', 10)});
  std::vector<Mark> keyed = marks();
  ASSERT_EQ(keyed.size(), 5u);
  EXPECT_EQ(keyed[0].length(), 30 * kMs);
  EXPECT_EQ(keyed[1].start, 50 * kMs);  // the gap already at 20 ms
  for (std::size_t i = 1; i < 5; ++i) EXPECT_EQ(keyed[i].length(), 60 * kMs);
  EXPECT_EQ(idleAt(), 50 * kMs + 4 * 80 * kMs + 40 * kMs);
}

TEST_F(SoftwareKeyerTest, KeyTimeWithinAGapDoesNotLengthenIt) {
  host.takesKeys = true;
  host.handlerMicros = 6 * kMs;  // less than the 10 ms gap it starts in
  fake.pressKey('x', 2 * kMs);   // taken at the first key-up, 10 ms
  key('S', 10);
  std::vector<Mark> keyed = marks();
  ASSERT_EQ(keyed.size(), 3u);
  EXPECT_EQ(keyed[1].start, 20 * kMs);
  EXPECT_EQ(keyed[2].start, 40 * kMs);
  EXPECT_EQ(fake.nowMicros(), 80 * kMs);
}

TEST_F(SoftwareKeyerTest, AKeyLongerThanItsGapIsFollowedAtOnceByAFullElement) {
  struct Case {
    std::int64_t keyAt;  // during the first dot of 'S' or during the gap after it
    std::int64_t takenAt;
  };
  host.takesKeys = true;
  host.handlerMicros = 25 * kMs;
  for (const Case& c : {Case{2 * kMs, 10 * kMs}, Case{15 * kMs, 20 * kMs}}) {
    fake.clearRecords();
    fake.pressKey('x', fake.nowMicros() + c.keyAt);
    std::int64_t start = fake.nowMicros();
    key('S', 10);
    std::vector<Mark> keyed = marks();
    ASSERT_EQ(keyed.size(), 3u);
    // The next key-down comes as soon as the key is done, never shortened.
    EXPECT_EQ(keyed[1].start - start, c.takenAt + 25 * kMs);
    EXPECT_EQ(keyed[1].length(), 10 * kMs);
    EXPECT_EQ(keyed[2].start - keyed[1].end, 10 * kMs);
    EXPECT_EQ(keyed[2].length(), 10 * kMs);
  }
}

TEST_F(SoftwareKeyerTest, ASendIsPttTheLeadWithThePreparationsInItTheItemsAndIdle) {
  send({characterItem('E', 30), gapItem(3, 30), characterItem('T', 30)}, 50);
  const auto& changes = fake.lineChanges();
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.front().state, LineState::Ptt);
  EXPECT_EQ(changes.front().atMicros, 0);
  // The source prepares right after the PTT edge, inside the lead.
  EXPECT_EQ(source.begunAt, 0);
  EXPECT_EQ(source.changesAtBegin, 1u);
  EXPECT_EQ(marks().front().start, 50 * kMs);
  EXPECT_EQ(keyedText(30), "E T");
  // Each item is reported as it ends: E's 4 units, the gap's 3, T's 6.
  EXPECT_EQ(source.sentAt, (std::vector<std::int64_t>{170 * kMs, 260 * kMs, 440 * kMs}));
  // The text is finished before the line goes idle.
  EXPECT_EQ(source.finishedAt, 440 * kMs);
  EXPECT_EQ(source.lineAtFinish, LineState::Ptt);
  EXPECT_EQ(idleAt(), 440 * kMs);
  EXPECT_EQ(fake.tones().back().hertz, 0);
}

TEST_F(SoftwareKeyerTest, AStopKeysNoFurtherCharacterButTheGapTheSourceClosesWith) {
  keyer.stop();  // nothing sends: no effect on the next send
  send({characterItem('E', 30)});
  EXPECT_EQ(keyedText(30), "E");

  struct Case {
    std::vector<SendItem> items;
    std::int64_t idle;  // after the T's 6 units
  };
  const Case cases[] = {
      {{characterItem('T', 30), characterItem('T', 30)}, 180 * kMs},
      {{characterItem('T', 30), gapItem(2, 30), characterItem('T', 30)}, 240 * kMs},
  };
  host.takesKeys = true;
  host.onKey = [this] { keyer.stop(); };
  for (const Case& c : cases) {
    fake.clearRecords();
    std::int64_t start = fake.nowMicros();
    fake.pressKey('x', start + 10 * kMs);  // during the first T
    send(c.items);
    EXPECT_EQ(keyedText(30), "T");
    EXPECT_EQ(idleAt() - start, c.idle);
  }
}

TEST_F(SoftwareKeyerTest, AnEndUnwindingThroughASendLeavesTheLineIdle) {
  source.onNext = [this] {
    if (source.nextIndex == 1) throw std::runtime_error("the program ends");
  };
  EXPECT_THROW(send({characterItem('E', 30), characterItem('E', 30)}), std::runtime_error);
  EXPECT_EQ(keyedText(30), "E");
  EXPECT_EQ(lastLineState(), LineState::Idle);
  EXPECT_LT(source.finishedAt, 0) << "an end is no finished text";
}

}  // namespace
}  // namespace kori::cw
