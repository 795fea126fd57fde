// SPDX-License-Identifier: GPL-3.0-or-later
// What '@' and '#' send right after a start that replayed the log: the last
// logged call as it was typed and the number of the last logged QSO, as they
// would after a commit in the same run.
#include <string>
#include <vector>

#include "app/start_up.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "cw/keyer_fixture.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "log/log_fixture.h"
#include "ui/main_screen.h"
#include "ui/sending_keys.h"

namespace kori::app {

using contest::state;

namespace {

class LastQsoAfterStartTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    state.ownCall.clear();
    writeFile(contest::kConfigFileName, "XX1AA\r\n1\r\n30\r\n5030\r\n");
  }
  // A log whose QSOs are the given calls with sent numbers 001, 002, ...
  void writeLogWith(const std::vector<std::string>& calls) {
    std::vector<std::string> lines = testing::headerFor("XX1AA", "XX  ");
    int sent = 0;
    for (const std::string& call : calls) {
      std::string number = "00" + std::to_string(++sent);
      lines.push_back(testing::writtenQsoLine("JAN.14.2024", "18:05", call,
                                              number.substr(number.size() - 3), "023"));
    }
    writeFile("XX1AA.log", testing::joinCrLf(lines));
  }
  // The start as far as the main screen: every prompt takes what it offers.
  void start() {
    for (int prompt = 0; prompt < 4; ++prompt) fake.pressKey(13);
    ownCallChain();
    ui::drawMainScreen();
    cw::initMorseTable();
    fake.clearRecords();
  }
  std::vector<testing::Mark> marks() const { return cw::marksOf(fake.lineChanges()); }
};

TEST_F(LastQsoAfterStartTest, AtAndHashSendTheLastLoggedCallAndNumberWithoutPadding) {
  struct Case {
    std::vector<std::string> calls;
    const char* keyed;  // "@ #" with both fields empty
  };
  const Case cases[] = {
      {{"QQ3ABC"}, "QQ3ABC 5NNTT1"},
      {{"QQ3ABC", "YY2B"}, "YY2B 5NNTT2"},
      {{"QQ3ABC", "OH0/DL1ABC", "Q"}, "Q 5NNTT3"},
  };
  for (const Case& c : cases) {
    writeLogWith(c.calls);
    start();
    ASSERT_TRUE(state.callField.empty() && state.rcvdField.empty());
    ui::sendMessage("@ #");
    EXPECT_EQ(testing::decodeMorse(marks(), 30 * cw::kMs), c.keyed) << c.calls.back();
    // The line goes idle at the end of the last character: no padding is
    // keyed as silence with PTT on.
    ASSERT_FALSE(marks().empty());
    EXPECT_EQ(fake.lineChanges().back().state, platform::LineState::Idle);
    EXPECT_EQ(fake.lineChanges().back().atMicros - marks().back().end, 3 * 30 * cw::kMs)
        << c.calls.back();
  }
}

}  // namespace
}  // namespace kori::app
