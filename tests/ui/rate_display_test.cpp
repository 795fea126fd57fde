// SPDX-License-Identifier: GPL-3.0-or-later
// The QSO rate on the log title row, after commits scripted on the virtual
// clock and as the minutes go by.
#include "ui/rate_display.h"

#include <string>

#include "app/main_loop.h"
#include "console/console.h"
#include "scoring/score.h"
#include "ui/entry_fixture.h"

namespace kori::ui {
namespace {

constexpr std::int64_t kSecond = 1000000;

class RateDisplayTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    scoring::resetScoring();
    state.qsoCapacity = 100;
    state.logBaseName = "QQ3ABC";
    startClockAt(18, 0, 0);
  }
  // Types the QSO at the virtual second and runs its cycle to the commit; the
  // next cycle begins as the main loop begins it.
  void commitAt(std::int64_t second, const std::string& call) {
    fake.typeText(call + " 5\r", second * kSecond);
    app::runQsoCycle();
    clearEntry();
  }
  void idleUntil(std::int64_t second) {
    fake.setIdleUntil(second * kSecond);
    EXPECT_THROW(dispatchKey(), platform::ScriptExhausted);
  }
  static std::string rate() { return console::rowText(14, 25, 50); }
};

TEST_F(RateDisplayTest, RateFollowsTheCommitsAndTheMinutes) {
  EXPECT_EQ(rate(), "10 min   0/h  60 min   0/h");
  commitAt(10, "QQ1A");  // 18:00
  EXPECT_EQ(rate(), "10 min   6/h  60 min   1/h");
  commitAt(65, "QQ2A");  // 18:01
  commitAt(70, "QQ2A");  // a dupe counts as a QSO made
  EXPECT_EQ(rate(), "10 min  18/h  60 min   3/h");
  commitAt(9 * 60 + 50, "QQ3A");  // 18:09
  EXPECT_EQ(rate(), "10 min  24/h  60 min   4/h");

  idleUntil(10 * 60 + 5);  // 18:10 takes 18:00 out of the last 10 minutes
  EXPECT_EQ(rate(), "10 min  18/h  60 min   4/h");
  idleUntil(11 * 60 + 5);
  EXPECT_EQ(rate(), "10 min   6/h  60 min   4/h");
  idleUntil(60 * 60 + 5);  // 19:00
  EXPECT_EQ(rate(), "10 min   0/h  60 min   3/h");
  EXPECT_EQ(console::rowText(14, 2, 24), "  QQ3ABC log:          ");
  EXPECT_EQ(console::attributeAt(25, 14), 0x17);
  EXPECT_EQ(console::attributeAt(33, 14), 0x1F);  // the figure stands out in white
}

}  // namespace
}  // namespace kori::ui
