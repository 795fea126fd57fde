// SPDX-License-Identifier: GPL-3.0-or-later
// PTT leads every key-down of the keyboard sender and the automatic CQ by
// the PTT lead, also after a stored message left the line idle.
#include <string>
#include <vector>

#include "cw/keyer_fixture.h"
#include "cw/messages.h"
#include "platform/keys.h"
#include "ui/keyboard_sender.h"

namespace kori::ui {
using namespace cw;

namespace {

namespace keys = platform::keys;

class SenderPttTest : public KeyerTest {
 protected:
  void SetUp() override {
    KeyerTest::SetUp();
    for (int number = 1; number <= kMessageCount; ++number)
      messageTexts.texts[static_cast<std::size_t>(number - 1)] = "TU";
  }
};

TEST_F(SenderPttTest, EveryMessageKeyOfTheSenderIsFollowedByPttAndTheLeadBeforeTheNextCharacter) {
  struct Case {
    const char* what;
    bool extended;
    std::uint8_t code;
  };
  const Case cases[] = {
      {"F1", true, keys::kF1},
      {"F3", true, keys::kF1 + 2},
      {"F9", true, keys::kF1 + 8},
      {"Enter", false, keys::kEnter},
      {"+ without a QSO", false, '+'},
      {"-", false, '-'},
      {"\\", false, '\\'},
  };
  for (std::uint16_t lead : {std::uint16_t{50}, std::uint16_t{0}, std::uint16_t{99}}) {
    for (const Case& c : cases) {
      fake.clearRecords();
      contest::state.pttDelay = lead;
      std::int64_t start = fake.nowMicros();
      if (c.extended) {
        fake.pressExtended(c.code, start);
      } else {
        fake.pressKey(c.code, start);
      }
      fake.pressKey('e', start + 5000 * kMs);  // after the message, with the line idle
      fake.pressKey(keys::kEsc, start + 9000 * kMs);
      keyboardSender();
      std::string what = std::string(c.what) + ", lead " + std::to_string(lead);
      EXPECT_EQ(pttLeadFaults(fake.lineChanges(), lead * kMs), std::vector<std::string>{}) << what;
      ASSERT_GE(marks().size(), 2u) << what;
      EXPECT_EQ(marks().back().start, start + 5000 * kMs + lead * kMs) << what;
      EXPECT_EQ(marks().back().length(), 30 * kMs) << what;  // the typed E
      EXPECT_EQ(lastLineState(), LineState::Idle) << what;
    }
  }
}

TEST_F(SenderPttTest, EveryCallOfTheAutomaticCqIsLedByPtt) {
  messageTexts.texts[9] = "CQ";
  contest::state.autoCqPause = 10;  // a second between the calls
  fake.pressKey('k', 5000 * kMs);
  autoCq();
  std::size_t calls = 0;
  LineState previous = LineState::Idle;
  for (const auto& change : fake.lineChanges()) {
    if (change.state == LineState::Ptt && previous == LineState::Idle) ++calls;
    previous = change.state;
  }
  EXPECT_GE(calls, 3u);
  EXPECT_EQ(pttLeadFaults(fake.lineChanges(), 50 * kMs), std::vector<std::string>{});
}

}  // namespace
}  // namespace kori::ui
