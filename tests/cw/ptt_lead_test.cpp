// SPDX-License-Identifier: GPL-3.0-or-later
// PTT always leads the key: a send nested in another leaves the line idle,
// and the outer one raises PTT and waits its lead again before it keys on,
// wherever the nested send ran.
#include <functional>
#include <vector>

#include "cw/software_keyer.h"
#include "keyer_fixture.h"

namespace kori::cw {
namespace {

// Gives its items one by one; before the item of index `nestBefore` (or
// from inside the character keyed at that index, through the host) it runs
// the nested send.
struct NestingSource : SendSource {
  std::vector<SendItem> items;
  std::size_t nextIndex = 0;
  std::size_t nestBefore = 99;
  std::function<void()> nested;
  SendItem next() override {
    if (nextIndex == nestBefore && nested) nested();
    return nextIndex < items.size() ? items[nextIndex++] : endItem();
  }
};

struct ListOnly : SendSource {
  std::vector<SendItem> items;
  std::size_t nextIndex = 0;
  SendItem next() override { return nextIndex < items.size() ? items[nextIndex++] : endItem(); }
};

// A host that runs a nested send for the first key it takes.
struct NestingHost : KeyerHost {
  platform::FakePlatform* fake = nullptr;
  std::function<void()> onKey;
  void showScreen() override {}
  bool takeWaitingKey() override {
    if (!fake->keyWaiting()) return false;
    fake->readKey();
    if (onKey) std::exchange(onKey, nullptr)();
    return true;
  }
};

class PttLeadTest : public KeyerTest {
 protected:
  void SetUp() override {
    KeyerTest::SetUp();
    host.fake = &fake;
    inner.items = {characterItem('E', 20)};
  }
  // The nested send: its own lead of 30 ms.
  void sendInner() {
    inner.nextIndex = 0;
    keyer.send(inner, 30, host);
  }

  SoftwareKeyer keyer;
  NestingHost host;
  ListOnly inner;
};

TEST_F(PttLeadTest, AfterANestedSendTheOuterOneRaisesPttAndWaitsItsLeadBeforeItKeysOn) {
  struct Case {
    const char* what;
    std::vector<SendItem> items;
    std::size_t nestBefore;
    const char* keyed;
  };
  SendItem typedLater = characterItem('T', 20);
  typedLater.fromNow = true;  // a key typed after a wait
  const Case cases[] = {
      {"a character next", {characterItem('T', 20), characterItem('T', 20)}, 1, "TE T"},
      {"a gap, then a character",
       {characterItem('T', 20), gapItem(3, 20), characterItem('T', 20)},
       1,
       "TE T"},
      {"a blank character, then one", {characterItem('@', 20), characterItem('T', 20)}, 1, "E T"},
      {"a character that starts anew", {characterItem('T', 20), typedLater}, 1, "TE T"},
      {"before the first item", {characterItem('T', 20)}, 0, "E T"},
  };
  for (const Case& c : cases) {
    fake.clearRecords();
    NestingSource outer;
    outer.items = c.items;
    outer.nestBefore = c.nestBefore;
    outer.nested = [this] { sendInner(); };
    keyer.send(outer, 50, host);
    EXPECT_EQ(decodeMorse(marks(), 20 * kMs, testing::MarkLengths::Nearest), c.keyed) << c.what;
    // The nested send's lead is 30 ms, the outer one's 50 ms: both must hold.
    EXPECT_EQ(pttLeadFaults(fake.lineChanges(), 30 * kMs), std::vector<std::string>{}) << c.what;
    // The outer send's own lead before its key-down after the nested one.
    const auto& changes = fake.lineChanges();
    std::int64_t lastPttFromIdle = -1;
    for (std::size_t i = 1; i < changes.size(); ++i)
      if (changes[i].state == LineState::Ptt && changes[i - 1].state == LineState::Idle)
        lastPttFromIdle = changes[i].atMicros;
    ASSERT_GE(lastPttFromIdle, 0) << c.what;
    EXPECT_EQ(marks().back().start - lastPttFromIdle, 50 * kMs) << c.what;
    EXPECT_EQ(lastLineState(), LineState::Idle) << c.what;
  }
}

TEST_F(PttLeadTest, ASendNestedInsideACharacterBringsPttBackBeforeItsNextElement) {
  // A key taken at the first key-up of "A" runs a nested send; the dash of
  // the A still goes out, the lead after PTT.
  host.onKey = [this] { sendInner(); };
  fake.pressKey('x', 55 * kMs);  // during the dot of A, 50..70 ms
  ListOnly outer;
  outer.items = {characterItem('A', 20)};
  keyer.send(outer, 50, host);
  std::vector<Mark> keyed = marks();
  ASSERT_EQ(keyed.size(), 3u);  // A's dot, the nested E, A's dash
  EXPECT_EQ(keyed[0].length(), 20 * kMs);
  EXPECT_EQ(keyed[1].length(), 20 * kMs);
  EXPECT_EQ(keyed[2].length(), 60 * kMs);
  EXPECT_EQ(pttLeadFaults(fake.lineChanges(), 30 * kMs), std::vector<std::string>{});
  EXPECT_EQ(lastLineState(), LineState::Idle);
}

}  // namespace
}  // namespace kori::cw
