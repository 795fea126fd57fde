// SPDX-License-Identifier: GPL-3.0-or-later
// Alt+S: the hour as a table and a chart over the middle of the main screen,
// closed by any key with the screen given back as it was.
#include "ui/statistics_panel.h"

#include <gtest/gtest.h>

#include "ui/logging_screen_fixture.h"

namespace kori::ui {
namespace {

namespace keys = platform::keys;

class StatisticsPanelTest : public LoggingScreenTest {};

TEST_F(StatisticsPanelTest, ShowsTheHourAndAnyKeyGivesTheScreenBack) {
  logged("QQ3ABC", "1", "18:00");
  logged("YY1AB", "2", "18:01");
  logged("QQ3XYZ", "3", "18:01");
  logged("QQ3ABC", "4", "18:04");  // a dupe
  keys("QQ3");
  EXPECT_THROW(app::dispatchKey(), platform::ScriptExhausted);  // the field shows at the next key
  const platform::Screen before = console::console.screen;

  // With no key to close it, the panel stays as the script runs out.
  fake.pressExtended(keys::kAltS);
  EXPECT_THROW(app::dispatchKey(), platform::ScriptExhausted);
  EXPECT_EQ(console::rowText(6, 2, 16), "\xDA\xC4 Statistics \xC4");
  EXPECT_EQ(console::rowText(8, 4, 60),
            "T1       4     8     2      1     Best 10 min   24/h     ");
  EXPECT_EQ(console::rowText(15, 4, 20), "QSOs per minute  ");
  // Minutes 0 and 4 hold one QSO each, minute 1 two.
  EXPECT_EQ(console::rowText(16, 4, 12), "  2 \xDC\xDB  \xDC");
  EXPECT_EQ(console::rowText(17, 4, 20), "    |T1       |T2");
  EXPECT_EQ(console::characterAt(79, 24), 0xD9) << "the frame's last corner";

  console::console.screen = before;
  fake.pressExtended(keys::kAltS);
  fake.pressKey('X');  // closes it, and goes into no field
  app::dispatchKey();
  EXPECT_THROW(app::dispatchKey(), platform::ScriptExhausted);
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const platform::Cell& was = before.at(column, row);
      const platform::Cell& is = console::console.screen.at(column, row);
      ASSERT_TRUE(was.character == is.character && was.attribute == is.attribute)
          << "the screen as it was, at column " << column << " row " << row << ": "
          << console::rowText(row);
    }
  }
  EXPECT_EQ(contest::state.callField.view(), "QQ3") << "the key closed the panel alone";
}

}  // namespace
}  // namespace kori::ui
