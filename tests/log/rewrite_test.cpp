// SPDX-License-Identifier: GPL-3.0-or-later
// The rewrite of the log after an edit: every QSO logged again through the
// steps of a commit, into a fresh log that replaces the old one whole.
#include "log/log_rewrite.h"

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "contest/contest_state.h"
#include "log/log_file.h"
#include "log/log_fixture.h"
#include "log/qso_store.h"
#include "scoring/score.h"

namespace kori::log {
namespace {

using contest::state;

// Record columns, 0-based start and width.
struct Field {
  std::size_t start, width;
};
constexpr Field kBand{6, 3}, kMode{9, 2}, kTime{11, 5}, kCall{16, 12}, kSent{28, 4};

class RewriteTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    startNewLog();
  }

  // Changes one field of record `number` as the editor stores an edited row.
  static void edit(int number, Field field, std::string text) {
    text.resize(field.width, ' ');
    std::string record = qsoStore.records[static_cast<std::size_t>(number - 1)].str();
    record.replace(field.start, field.width, text);
    qsoStore.records[static_cast<std::size_t>(number - 1)] = record;
  }

  std::vector<std::string> lines() const { return qsoLinesOf("XX1AA.log"); }
  static std::string scoring(const std::string& line) { return line.substr(64, 10); }
  static const scoring::TourCounts& sum() { return scoring::liveScore.totals.sum; }
};

TEST_F(RewriteTest, ACallChangedIntoOneWorkedInTheTourMakesTheLaterQsoADupe) {
  commit("QQ3ABC", "1", "18:01", "001");
  commit("YY1AB", "2", "18:03", "002");
  commit("QQ3XYZ", "3", "18:05", "003");
  ASSERT_EQ(sum().points, 8);

  edit(3, kCall, "QQ3ABC");
  rewriteLog();
  std::vector<std::string> log = lines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(scoring(log[0]), "QQ       3");
  EXPECT_EQ(log[2].substr(29, 12), "QQ3ABC      ");
  EXPECT_EQ(scoring(log[2]), " DUPLICATE");
  EXPECT_EQ(qsoStore.records[2].view().substr(36), "     -");
  EXPECT_EQ(sum().qsos, 3);
  EXPECT_EQ(sum().points, 5) << "the dupe lost its 3 points";
  EXPECT_EQ(sum().multipliers, 2);
  EXPECT_EQ(state.qsoCount, 3);
}

TEST_F(RewriteTest, ADupeWhoseCallIsCorrectedScoresAgain) {
  commit("QQ3ABC", "1", "18:01", "001");
  commit("QQ3ABC", "2", "18:03", "002");
  ASSERT_EQ(scoring(lines()[1]), " DUPLICATE");

  edit(2, kCall, "QQ3XYZ");
  rewriteLog();
  EXPECT_EQ(scoring(lines()[1]), "         3") << "scored, no new multiplier";
  EXPECT_EQ(qsoStore.records[1].view().substr(36), "     3");
  EXPECT_EQ(sum().points, 6);

  // The dupe table follows the corrected calls.
  commit("QQ3XYZ", "3", "18:07", "003");
  EXPECT_EQ(scoring(lines()[2]), " DUPLICATE");
}

TEST_F(RewriteTest, TheTourFollowsTheEditedTime) {
  struct Case {
    const char* time;
    int tour;
  };
  const Case cases[] = {
      {"18:15", 2}, {"18:59", 6}, {"18:65", 7}, {"18:75", 1},  // no tour table has tour 8
      {"18:5X", 1},                                            // minutes that are no number
      {"1805", 1},
  };
  for (const Case& test : cases) {
    startNewLog();
    scoring::resetScoring();
    commit("QQ3ABC", "1", "18:05", "001");
    edit(1, kTime, test.time);
    rewriteLog();
    for (int tour = 1; tour <= scoring::kTours; ++tour) {
      const scoring::TourCounts& counts = scoring::liveScore.totals.tours[tour - 1];
      EXPECT_EQ(counts.qsos, tour == test.tour ? 1 : 0) << test.time << ", tour " << tour;
      EXPECT_EQ(counts.multipliers, tour == test.tour ? 1 : 0) << test.time << ", tour " << tour;
    }
    std::string time = test.time;
    time.resize(5, ' ');
    EXPECT_EQ(lines().at(0).substr(22, 5), time);
  }
}

TEST_F(RewriteTest, BandAndModeComeBackAsTheContestsOwn) {
  commit("QQ3ABC", "1", "18:05", "001");
  edit(1, kBand, "35");
  edit(1, kMode, "XX");
  rewriteLog();
  EXPECT_EQ(lines().at(0).substr(13, 3), "3.5");
  EXPECT_EQ(lines().at(0).substr(18, 2), "CW");
  EXPECT_EQ(qsoStore.records[0].view().substr(6, 5), "3.5CW");
}

TEST_F(RewriteTest, DatesKeepTheYearTheyWereLoggedIn) {
  commit("QQ3ABC", "1", "18:05", "001");  // 14 January 2024
  fake.setWallClock({2024, 12, 31, 23, 58, 0});
  commit("YY1AB", "2", "23:58", "002");
  fake.setWallClock({2025, 1, 1, 0, 1, 0});
  commit("QQ3XYZ", "3", "00:01", "003");
  fake.setWallClock({2025, 1, 1, 0, 5, 7});
  rewriteLog();
  std::vector<std::string> log = lines();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[0].substr(0, 11), "JAN.14.2024");
  EXPECT_EQ(log[1].substr(0, 11), "DEC.31.2024");
  EXPECT_EQ(log[2].substr(0, 11), "JAN.01.2025");
  EXPECT_EQ(qsoStore.records[0].view().substr(0, 6), "JAN.14");
  EXPECT_EQ(state.yearText, "2025");

  rewriteLog();  // and again: the years come from the rewritten log
  EXPECT_EQ(lines(), log);
}

TEST_F(RewriteTest, ALineWithoutAReadableYearTakesThisYear) {
  commit("QQ3ABC", "1", "18:05", "001");
  commit("YY1AB", "2", "18:06", "002");
  std::vector<std::string> all = linesOf("XX1AA.log");
  std::string text;
  for (std::string line : all) {
    if (line.starts_with("JAN.14.2024") && line.find("YY1AB") != std::string::npos)
      line.replace(7, 4, "20X4");
    text += line + "\r\n";
  }
  writeFile("XX1AA.log", text);
  fake.setWallClock({2026, 2, 2, 9, 5, 7});
  rewriteLog();
  std::vector<std::string> log = lines();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].substr(0, 11), "JAN.14.2024");
  EXPECT_EQ(log[1].substr(0, 11), "JAN.14.2026");
}

TEST_F(RewriteTest, TheNewLogIsAFreshHeaderAndTheQsosInTheirOrder) {
  commit("QQ3ABC", "23", "18:05", "017");
  commit("YY1AB", "5", "18:06", "018");
  commit("QQ3ABC", "7", "18:07", "019");
  const std::string before = readFile("XX1AA.log");
  rewriteLog();
  EXPECT_EQ(readFile("XX1AA.log"), before) << "an unchanged store gives the same log";
  EXPECT_FALSE(std::filesystem::exists(workDir + "/XX1AA.log.tmp"));

  // A score table of an earlier quit is not carried over.
  writeFile("XX1AA.log", before + "<END-OF-LOG>\r\n\r\n          SCORE  TABLE\r\n");
  rewriteLog();
  EXPECT_EQ(readFile("XX1AA.log"), before);
}

TEST_F(RewriteTest, TheNextSentNumberFollowsTheLastQso) {
  commit("QQ3ABC", "1", "18:01", "001");
  commit("QQ3XYZ", "2", "18:02", "002");
  state.sentNumber = 17;  // stepped on by hand since
  state.sentNumberText = "017";
  EXPECT_EQ(rewriteLog(), "002 ");
  EXPECT_EQ(state.sentNumber, 17) << "the number in hand is the caller's";
  EXPECT_EQ(state.sentNumberText, "017");

  edit(2, kSent, "050");
  EXPECT_EQ(rewriteLog(), "050 ");
}

TEST_F(RewriteTest, QsosWithoutRecordsKeepTheirPlaceAndAreLoggedAgain) {
  state.qsoCapacity = 3;
  commit("QQ3ABC", "1", "18:01", "001");
  commit("YY1AB", "2", "18:02", "002");
  commit("QQ3XYZ", "3", "18:03", "003");
  commit("YY1AB", "4", "18:04", "004");  // a dupe, and no record from here on
  commit("ZZ1ZZ", "5", "18:05", "005");
  ASSERT_EQ(state.qsoCount, 3);
  ASSERT_EQ(scoring(lines()[3]), " DUPLICATE");
  state.currentTour = 4;
  state.previousTour = 4;
  state.lastCall = "QQ9LAST";

  edit(2, kCall, "YY1CD");
  rewriteLog();
  std::vector<std::string> log = lines();
  ASSERT_EQ(log.size(), 5u);
  const char* calls[] = {"QQ3ABC", "YY1CD", "QQ3XYZ", "YY1AB", "ZZ1ZZ"};
  for (std::size_t i = 0; i < log.size(); ++i) {
    std::string call = calls[i];
    call.resize(12, ' ');
    EXPECT_EQ(log[i].substr(29, 12), call) << i;
    EXPECT_EQ(log[i].size(), 74u) << i;
  }
  EXPECT_EQ(scoring(log[3]), "         2") << "no longer a dupe once QSO 2 was corrected";
  EXPECT_EQ(scoring(log[4]), "ZZ       3");
  EXPECT_EQ(state.qsoCount, 3);
  EXPECT_EQ(state.currentTour, 4);
  EXPECT_EQ(state.previousTour, 4);
  EXPECT_EQ(state.lastCall, "QQ9LAST");

  // The totals are those a replay of the rewritten log gives.
  const scoring::TourTotals rewritten = scoring::liveScore.totals;
  startWithLog();
  EXPECT_EQ(lines(), log);
  const scoring::TourTotals& replayed = scoring::liveScore.totals;
  for (int tour = 0; tour < scoring::kTours; ++tour) {
    EXPECT_EQ(replayed.tours[tour].qsos, rewritten.tours[tour].qsos) << tour;
    EXPECT_EQ(replayed.tours[tour].points, rewritten.tours[tour].points) << tour;
    EXPECT_EQ(replayed.tours[tour].multipliers, rewritten.tours[tour].multipliers);
  }
  EXPECT_EQ(rewritten.sum.qsos, 5);
  EXPECT_EQ(rewritten.sum.points, replayed.sum.points);
  EXPECT_EQ(rewritten.sum.multipliers, replayed.sum.multipliers);
}

TEST_F(RewriteTest, TheNextSentNumberFollowsTheLastQsoWithoutARecord) {
  state.qsoCapacity = 2;
  commit("QQ3ABC", "1", "18:01", "001");
  commit("YY1AB", "2", "18:02", "002");
  commit("QQ3XYZ", "3", "18:03", "003");
  state.sentNumberText = "004";
  EXPECT_EQ(rewriteLog(), "003 ") << "the last QSO of the log, past the records";
}

TEST_F(RewriteTest, LinesPastTheRecordsThatLogNothingLeaveTheNumberInHand) {
  state.qsoCapacity = 1;
  commit("QQ3ABC", "1", "18:01", "001");
  // Appended by hand: passes the line filter but holds no QSO after its time.
  writeFile("XX1AA.log", readFile("XX1AA.log") + std::string(50, ' ') + "18:05 QQ3AB\r\n");
  state.sentNumberText = "007";
  EXPECT_EQ(rewriteLog(), "007");
  EXPECT_EQ(lines().size(), 1u);
}

TEST_F(RewriteTest, ALogGoneFromTheFolderIsWrittenAnewFromTheRecords) {
  commit("QQ3ABC", "1", "18:01", "001");
  std::filesystem::remove(workDir + "/XX1AA.log");
  rewriteLog();
  ASSERT_EQ(lines().size(), 1u);
  EXPECT_EQ(lines()[0].substr(29, 6), "QQ3ABC");
}

TEST_F(RewriteTest, AFailureWhileWritingIsFatalAndLeavesThePreviousLog) {
  commit("QQ3ABC", "1", "18:01", "001");
  commit("QQ3XYZ", "2", "18:02", "002");
  const std::string before = readFile("XX1AA.log");
  edit(2, kCall, "QQ3ABC");
  std::filesystem::create_directory(workDir + "/XX1AA.log.tmp");
  base::ProgramExit exit = expectEnd([] { rewriteLog(); });
  EXPECT_EQ(exit.code, EISDIR);
  EXPECT_EQ(readFile("XX1AA.log"), before);
}

}  // namespace
}  // namespace kori::log
