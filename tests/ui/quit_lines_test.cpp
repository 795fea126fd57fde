// SPDX-License-Identifier: GPL-3.0-or-later
// What quitting leaves on standard output once the screen is reset: the log
// with its QSOs and claimed score, and the files written beside it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "scoring/score.h"
#include "ui/quit_fixture.h"

namespace kori::ui {
namespace {

class QuitLinesTest : public QuitTest {};

TEST_F(QuitLinesTest, TheLogsScoreAndTheFilesWritten) {
  commit("QQ3ABC", "23", "18:05", "017");
  commit("YY2BB", "5", "18:07", "018");
  commit("QQ3ABC", "24", "18:09", "019");  // a dupe counts as a QSO
  base::ProgramExit exit = quit();
  // 5 points times 2 multipliers, the score table's figure.
  EXPECT_EQ(scoring::finalScore(scoring::liveScore.totals), 10u);
  EXPECT_EQ(exit.output, "XX1AA.log: 3 QSOs, claimed score 10\nwrote XX1AA.cbr and XX1AA.adi");
  EXPECT_EQ(exit.report, "");
}

TEST_F(QuitLinesTest, AFileNotWrittenIsLeftOutAndToldOnStandardError) {
  commit("QQ3ABC", "23", "18:05", "017");
  std::filesystem::create_directory("XX1AA.adi");  // the rename cannot replace it
  base::ProgramExit exit = quit();
  EXPECT_EQ(exit.output, "XX1AA.log: 1 QSO, claimed score 3\nwrote XX1AA.cbr");
  EXPECT_TRUE(exit.report.starts_with("zt-kori: XX1AA.adi ")) << exit.report;
}

}  // namespace
}  // namespace kori::ui
