// SPDX-License-Identifier: GPL-3.0-or-later
// The claimed score on row 14 follows the commits, the replay at start-up
// and the rewrite after an edit, as the log's FINAL SCORE would.
#include "ui/score_display.h"

#include <gtest/gtest.h>

#include "log/log_rewrite.h"
#include "log/qso_store.h"
#include "scoring/score.h"
#include "ui/logging_screen_fixture.h"

namespace kori::ui {
namespace {

constexpr std::uint8_t kGreyOnBlue = 0x17, kWhiteOnBlue = 0x1F;

class ScoreDisplayTest : public LoggingScreenTest {
 protected:
  static std::string score() { return row(14, 53, 67); }
};

TEST_F(ScoreDisplayTest, FollowsCommitsTheReplayAndARewriteThatMakesADupe) {
  EXPECT_EQ(score(), "Score 0        ");
  logged("QQ3ABC", "1", "18:01");  // 3 points, a multiplier
  EXPECT_EQ(score(), "Score 3        ");
  logged("YY1AB", "2", "18:03");   // 2 points, a multiplier
  logged("QQ3XYZ", "3", "18:05");  // 3 points
  EXPECT_EQ(score(), "Score 16       ");
  EXPECT_EQ(console::attributeAt(53, 14), kGreyOnBlue);
  EXPECT_EQ(console::attributeAt(59, 14), kWhiteOnBlue) << "the figure stands out";

  startWithLog();
  ui::drawMainScreen();
  app::clearEntry();
  EXPECT_EQ(score(), "Score 16       ") << "replayed from the log";

  // The third QSO's call corrected into the first's: a dupe of tour 1.
  std::string record = log::qsoStore.records[2].str();
  record.replace(16, 12, "QQ3ABC      ");
  log::qsoStore.records[2] = record;
  log::rewriteLog();
  app::clearEntry();
  EXPECT_EQ(score(), "Score 10       ");
  EXPECT_EQ(scoring::finalScore(scoring::liveScore.totals), 10u);
}

TEST_F(ScoreDisplayTest, TheHelpPanelKeepsItsCellsUntilItCloses) {
  logged("QQ3ABC", "1", "18:01");
  logged("YY1AB", "2", "18:03");
  altKey(platform::keys::kAltH);
  EXPECT_EQ(row(14, 52, 78), "  Alt+K   Keyboard On/Off  ");
  fake.setIdleUntil(3 * 1000000);  // the tour clock ticks under the help
  EXPECT_THROW(app::dispatchKey(), platform::ScriptExhausted);
  EXPECT_EQ(row(14, 52, 78), "  Alt+K   Keyboard On/Off  ");
  altKey(platform::keys::kAltH);
  EXPECT_EQ(row(14, 53, 79), "Score 10       T1 4:56 left");
}

}  // namespace
}  // namespace kori::ui
