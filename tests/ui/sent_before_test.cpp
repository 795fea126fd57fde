// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers a station sent in earlier tours, and the second Enter a number
// not above them needs before it is logged.
#include "ui/sent_before.h"

#include <gtest/gtest.h>

#include "ui/logging_screen_fixture.h"

namespace kori::ui {
namespace {

using contest::entryCycle;
using contest::state;

constexpr std::uint8_t kWhiteOnBlue = 0x1F, kYellowOnBlue = 0x1E, kGreyOnBlue = 0x17;

class SentBeforeTest : public LoggingScreenTest {
 protected:
  void SetUp() override {
    LoggingScreenTest::SetUp();
    logged("QQ1A", "12", "18:01");
    logged("QQ1A", "31", "18:12");
    logged("YY2B", "7", "18:13");
    logged("QQ3C", "40", "18:23");
    fake.setWallClock({2024, 1, 14, 18, 24, 0});  // tour 3 is now
  }
  static std::string underGrid() {
    std::string text = row(13, 3, 49);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
};

TEST_F(SentBeforeTest, RowThirteenShowsTheEarlierToursNumbersOfTheTypedStation) {
  keys("QQ1");
  EXPECT_EQ(underGrid(), "");
  keys("A");
  EXPECT_EQ(underGrid(), "Sent before: T1 012 T2 031");
  EXPECT_EQ(console::attributeAt(3, 13), kGreyOnBlue);
  keys("\b");
  EXPECT_EQ(underGrid(), "");
  keys(
      "\x1b"
      "QQ3C");
  EXPECT_EQ(underGrid(), "") << "worked in this tour only";
}

TEST_F(SentBeforeTest, ANumberNotAboveTheEarlierOneNeedsASecondEnter) {
  const struct {
    const char* what;
    const char* qso;
    bool caught;
  } cases[] = {
      {"lower", "QQ1A 30", true},
      {"equal", "QQ1A 031", true},
      {"greater", "QQ1A 32", false},
      {"a station never worked", "QQ9Z 1", false},
      {"worked before, a higher number", "YY2B 8", false},
      {"cut numbers, compared as they will be logged", "QQ1A TT5", true},
  };
  for (const auto& c : cases) {
    app::clearEntry();
    keys(c.qso);
    EXPECT_EQ(console::attributeAt(35, 23), c.caught ? kYellowOnBlue : kWhiteOnBlue) << c.what;
    keys("\r");
    EXPECT_EQ(entryCycle.commitRequested, !c.caught) << c.what;
    if (!c.caught) continue;
    EXPECT_EQ(underGrid(), std::string("T2 sent 031: Enter again logs ") + (c.qso + 5)) << c.what;
    EXPECT_EQ(console::attributeAt(3, 13), kYellowOnBlue);
    keys("\r");
    EXPECT_TRUE(entryCycle.commitRequested) << c.what << ": the second Enter logs it as typed";
  }
}

TEST_F(SentBeforeTest, AChangedNumberIsAskedAboutAgain) {
  keys("QQ1A 30\r");
  ASSERT_FALSE(entryCycle.commitRequested);
  keys("\b5");  // 35: above, the warning goes
  EXPECT_EQ(console::attributeAt(35, 23), kWhiteOnBlue);
  EXPECT_EQ(underGrid(), "Sent before: T1 012 T2 031");
  keys("\b\b29");
  EXPECT_EQ(console::attributeAt(35, 23), kYellowOnBlue);
  keys("\r");
  EXPECT_FALSE(entryCycle.commitRequested) << "29 was not asked about";
  keys("\r");
  EXPECT_TRUE(entryCycle.commitRequested);
}

TEST_F(SentBeforeTest, SearchAndPounceSendsNoExchangeForANumberNotLookedAtTwice) {
  state.runMode = contest::RunMode::SearchAndPounce;
  keys("QQ1A 30");
  entryCycle.activeField = 2;
  keys("\r");
  EXPECT_FALSE(entryCycle.commitRequested);
  EXPECT_EQ(underGrid(), "T2 sent 031: Enter again logs 30");
  EXPECT_TRUE(fake.lineChanges().empty()) << "nothing went on the air";
  keys("\r");
  EXPECT_TRUE(entryCycle.commitRequested) << "the exchange sent, the QSO logged";
  EXPECT_FALSE(fake.lineChanges().empty());
}

}  // namespace
}  // namespace kori::ui
