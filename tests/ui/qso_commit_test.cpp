// SPDX-License-Identifier: GPL-3.0-or-later
// A commit as the main screen sees it: the failed open that ends the
// program, and the tour panels that follow a new tour.
#include "ui/qso_commit.h"

#include <cerrno>
#include <filesystem>
#include <string>

#include "console/console.h"
#include "contest/contest_state.h"
#include "log/log_fixture.h"
#include "scoring/score.h"
#include "ui/main_screen.h"

namespace kori::ui {
namespace {

using contest::state;

constexpr std::uint8_t kBlueOnGrey = 0x71;
constexpr std::uint8_t kGreyOnBlue = 0x17;

class QsoCommitTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    startNewLog();
  }
  // The QSO in hand as the QSO cycle leaves it for the commit.
  static void enter(const std::string& call, const std::string& time) {
    state.callField = call;
    state.rcvdField = "5";
    state.qsoTimeText = time;
  }
};

TEST_F(QsoCommitTest, LogThatCannotBeOpenedShowsDiskWritingErrorAndEndsWithItsCode) {
  commit("QQ3ABC", "1", "18:05", "001");
  std::filesystem::remove("XX1AA.log");
  std::filesystem::create_directory("XX1AA.log");
  std::int64_t before = fake.nowMicros();
  enter("YY2B", "18:06");

  base::ProgramExit exit = expectEnd([] { commitEnteredQso(platform::current().utcNow()); });

  EXPECT_EQ(exit.code, EISDIR);
  EXPECT_EQ(console::rowText(1, 1, 21), "DISK WRITING ERROR " + std::to_string(EISDIR));
  EXPECT_EQ(console::rowText(2, 1, 39), "XX1AA.log is a folder, not a plain file");
  EXPECT_EQ(exit.report, "zt-kori: XX1AA.log is a folder, not a plain file");
  EXPECT_GE(fake.nowMicros() - before, 3000000);
  // Nothing of the QSO was counted or stored.
  EXPECT_EQ(scoring::liveScore.totals.sum.qsos, 1);
  EXPECT_EQ(state.qsoCount, 1);
}

TEST_F(QsoCommitTest, AQsoOfANewTourRedrawsTheTourPanelsUnlessTheHelpCoversThem) {
  drawMainScreen();
  showResults();  // as the entry cycle shows it
  enter("QQ3ABC", "18:05");
  commitEnteredQso(platform::current().utcNow());
  EXPECT_EQ(console::attributeAt(54, 17), kBlueOnGrey);

  enter("QQ3XYZ", "18:15");
  commitEnteredQso(platform::current().utcNow());
  EXPECT_EQ(console::attributeAt(54, 17), kGreyOnBlue);
  EXPECT_EQ(console::attributeAt(54, 18), kBlueOnGrey) << "tour 2 is shown as the current one";

  state.helpShown = true;
  showHelp();
  const std::string help = console::rowText(18, 52, 78);
  enter("QQ4XYZ", "18:25");
  commitEnteredQso(platform::current().utcNow());
  EXPECT_EQ(state.currentTour, 3);
  EXPECT_EQ(console::rowText(18, 52, 78), help);
  EXPECT_EQ(scoring::liveScore.totals.sum.qsos, 3);
}

}  // namespace
}  // namespace kori::ui
