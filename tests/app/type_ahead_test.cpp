// SPDX-License-Identifier: GPL-3.0-or-later
// Keys typed while a message goes out: what is typed after the call has been
// keyed is the number, the message keys and Enter are carried out when the
// send ends, Alt+X stops the send and asks to quit, and a number copied as
// cut numbers is logged as digits.
#include <string>

#include "app/sending_entry_fixture.h"
#include "cw/keyer_fixture.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "platform/keys.h"
#include "support/morse_code.h"
#include "ui/entry_fixture.h"
#include "ui/qso_commit.h"

namespace kori::app {

using contest::entryCycle;
using contest::state;
using namespace ui;

namespace {

namespace keys = platform::keys;

constexpr std::int64_t kMs = cw::kMs;
constexpr std::int64_t kLead = 50 * kMs;  // the default PTT lead
constexpr std::int64_t kUnit = 30 * kMs;

class TypeAheadTest : public SendingEntryTest {
 protected:
  void SetUp() override {
    SendingEntryTest::SetUp();
    cw::messageTexts.texts[0] = "CQ";              // F1
    cw::messageTexts.texts[1] = "CQ CQ CQ CQ CQ";  // F2
    cw::messageTexts.texts[9] = "CQ";              // F10
    cw::messageTexts.texts[10] = "@ 5NN";          // Ins
    cw::messageTexts.texts[11] = "TU";             // '+'
  }
  // Carries out the keys, then what the last send left queued.
  void dispatchAllAndTheQueue() {
    dispatchAll();
    while (state.pendingMessage != 0 || state.pendingKey.set) dispatchKey();
  }
};

TEST_F(TypeAheadTest, WhatIsTypedOnceTheCallHasGoneOutIsTheNumber) {
  enter("QQ3ABC");
  const std::int64_t start = fake.nowMicros();
  const std::int64_t callKeyed = start + kLead + cw::wordUnits("QQ3ABC") * kUnit;
  press({K::ext(keys::kIns)});
  // A correction while the call goes out is still keyed: a letter at the end.
  press({'D'}, start + kLead + 10 * kUnit);
  // The digits come while "5NN" goes out, the first right after the call.
  const std::int64_t afterCall = callKeyed + cw::wordUnits("D") * kUnit + kUnit;
  press({'1', '2'}, afterCall);
  press({'3'}, afterCall + 8 * kUnit);
  dispatchAll();
  EXPECT_EQ(keyed(), "QQ3ABCD 5NN");
  EXPECT_EQ(state.callField.str(), "QQ3ABCD");
  EXPECT_EQ(state.rcvdField.str(), "123");
  EXPECT_EQ(entryCycle.activeField, 2);
  EXPECT_EQ(entryCycle.cursorPos, 4);
}

TEST_F(TypeAheadTest, MessageKeysPressedDuringASendFollowItWithTheirOwnMeaning) {
  const struct {
    const char* what;
    char key;
    const char* typed;
    const char* keyed;  // the F1's CQ, then what the key sends
    bool logged;
  } cases[] = {
      {"',' asks for the call again", ',', "QQ3ABC", "CQQQ3ABC?", false},
      {"'+' thanks and logs", '+', "QQ3ABC 599", "CQTU", true},
      {"'+' with no number thanks only", '+', "QQ3ABC", "CQTU", false},
  };
  cw::messageTexts.texts[12] = "DE";  // '-'
  for (const auto& c : cases) {
    enter(c.typed);
    press({K::ext(keys::kF1)});
    press({c.key}, fake.nowMicros() + kLead + 2 * kUnit);
    dispatchAllAndTheQueue();
    EXPECT_EQ(keyed(), c.keyed) << c.what;
    EXPECT_EQ(entryCycle.commitRequested, c.logged) << c.what;
  }
}

TEST_F(TypeAheadTest, AltXStopsTheSendOnACharacterAndAsksToQuit) {
  const struct {
    const char* what;
    K start;
    std::int64_t altXAt;  // after the start
  } cases[] = {
      {"during a message", K::ext(keys::kF1 + 1), kLead + 20 * kUnit},
      {"during the automatic CQ's call", K::ext(keys::kF10), kLead + 5 * kUnit},
      {"in the automatic CQ's pause", K::ext(keys::kF10), 1000 * kMs},
  };
  for (const auto& c : cases) {
    enter("");
    state.cwKeysEnabled = true;
    press({c.start});
    press({K::ext(keys::kAltX)}, fake.nowMicros() + c.altXAt);
    dispatchAll();
    const std::string sent = keyed();
    EXPECT_EQ(fake.lineChanges().back().state, platform::LineState::Idle) << c.what;
    EXPECT_FALSE(sent.empty()) << c.what;
    EXPECT_EQ(std::string("CQ CQ CQ CQ CQ").substr(0, sent.size()), sent) << c.what;
    if (c.start.key.code == keys::kF1 + 1) {
      EXPECT_LT(sent.size(), 10u) << c.what;
    }
    // The dialog waits for its answer.
    EXPECT_THROW(dispatchKey(), platform::ScriptExhausted) << c.what;
    EXPECT_EQ(console::rowText(24, 7, 46), "   Do you really want to quit?  (Y/N)   ") << c.what;
    EXPECT_EQ(keyed(), sent) << c.what << ": nothing more was keyed";
    state.pendingKey = {};
  }
}

TEST(CutNumbersTest, AreLoggedAsDigitsWhenTheyCanOnlyBeANumber) {
  const struct {
    const char* typed;
    const char* logged;
  } cases[] = {
      {"TT5", "005"}, {"1N", "19"}, {"5NN", "599"}, {"OO7", "007"}, {"1T", "10"}, {"123", "123"},
      {"TTT", "TTT"}, {"N", "N"},   {"12A", "12A"}, {"5NA", "5NA"}, {"", ""},     {"T5X", "T5X"},
  };
  for (const auto& c : cases) EXPECT_EQ(cutNumbersAsDigits(c.typed).str(), c.logged) << c.typed;
}

}  // namespace
}  // namespace kori::app
