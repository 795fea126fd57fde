// SPDX-License-Identifier: GPL-3.0-or-later
// The log's bytes: header, QSO lines and records, the commit and its
// failures, the score table.
#include "log/log_file.h"

#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

#include "contest/contest_state.h"
#include "log/log_fixture.h"
#include "log/qso_store.h"
#include "scoring/score.h"

namespace kori::log {
namespace {

using contest::state;

using testing::placed;

class LogFileTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    startNewLog();
  }
};

TEST_F(LogFileTest, HeaderNamesTheStationAndItsEntity) {
  state.ownCall = "QQ3ABC";
  scoring::ownStation.shortName = "QQ  ";
  writeLogHeader("QQ3ABC.log");
  closeLog();
  EXPECT_EQ(readFile("QQ3ABC.log"), testing::joinCrLf(testing::headerFor("QQ3ABC", "QQ  ")));
}

TEST_F(LogFileTest, HeaderWithoutOwnEntityHasFourBlanksForTheCountry) {
  state.ownCall = "Q9ZZ";
  scoring::ownStation.shortName.clear();
  writeLogHeader("Q9ZZ.log");
  closeLog();
  EXPECT_EQ(linesOf("Q9ZZ.log")[3], "Country:     ");
}

TEST_F(LogFileTest, NewMultiplierFromAnotherContinentIsLoggedColumnByColumn) {
  state.sentNumberText = "017";
  EXPECT_EQ(commit("QQ3ABC", "23", "18:05").openError, 0);

  std::string expectedLine = placed(74, {{1, "JAN.14.2024"},
                                         {14, "3.5"},
                                         {19, "CW"},
                                         {23, "18:05"},
                                         {30, "QQ3ABC"},
                                         {45, "599"},
                                         {49, "017"},
                                         {55, "599"},
                                         {59, "023"},
                                         {65, "QQ"},
                                         {74, "3"}});
  EXPECT_EQ(qsoLinesOf("XX1AA.log"), std::vector<std::string>{expectedLine});
  EXPECT_EQ(expectedLine,
            "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3");

  ASSERT_EQ(state.qsoCount, 1);
  std::string expectedRecord = placed(42, {{1, "JAN.14"},
                                           {7, "3.5"},
                                           {10, "CW"},
                                           {12, "18:05"},
                                           {17, "QQ3ABC"},
                                           {29, "017"},
                                           {33, "023"},
                                           {37, "QQ"},
                                           {42, "3"}});
  EXPECT_EQ(qsoStore.records[0].view(), expectedRecord);

  // The entry texts are left padded to their widths.
  EXPECT_EQ(state.callField.view(), "QQ3ABC      ");
  EXPECT_EQ(state.rcvdField.view(), "023 ");
  EXPECT_EQ(state.sentNumberText.view(), "017 ");
  EXPECT_EQ(state.dateText.view(), "JAN.14.2024");
}

// One QSO logged after others; the columns 30-74 of its line and its record.
struct LineCase {
  const char* name;
  std::vector<std::array<const char*, 4>> before;  // call, rcvd, time, sent
  std::array<const char*, 4> qso;
  const char* lineFrom30;
  const char* recordFrom17;
};

class LoggedLineTest : public LogFileTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LoggedLineTest, LineAndRecordHoldTheirColumns) {
  const LineCase& c = GetParam();
  for (const auto& q : c.before) commit(q[0], q[1], q[2], q[3]);
  commit(c.qso[0], c.qso[1], c.qso[2], c.qso[3]);

  std::vector<std::string> lines = qsoLinesOf("XX1AA.log");
  ASSERT_EQ(lines.size(), c.before.size() + 1);
  const std::string& line = lines.back();
  ASSERT_EQ(line.size(), 74u);
  EXPECT_EQ(line.substr(0, 29), "JAN.14.2024  3.5  CW  " + std::string(c.qso[2]) + "  ");
  EXPECT_EQ(line.substr(29), c.lineFrom30);
  const QsoRecord& record = qsoStore.records[state.qsoCount - 1];
  ASSERT_EQ(record.size(), 42u);
  EXPECT_EQ(record.view().substr(16), c.recordFrom17);
}

INSTANTIATE_TEST_SUITE_P(Qsos, LoggedLineTest,
                         ::testing::Values(LineCase{"DupeInTheSameTour",
                                                    {{"QQ3ABC", "23", "18:05", "017"}},
                                                    {"QQ3ABC", "24", "18:07", "018"},
                                                    "QQ3ABC         599 018   599 024    DUPLICATE",
                                                    "QQ3ABC      018 024      -"},
                                           LineCase{"SecondStationOfAnEntityIsNoNewMultiplier",
                                                    {{"QQ3ABC", "23", "18:05", "017"}},
                                                    {"QQ4XYZ", "7", "18:06", "018"},
                                                    "QQ4XYZ         599 018   599 007            3",
                                                    "QQ4XYZ      018 007      3"},
                                           LineCase{"SameEntityInTheNextTourIsAMultiplierAgain",
                                                    {{"QQ3ABC", "23", "18:05", "017"}},
                                                    {"QQ4XYZ", "7", "18:15", "018"},
                                                    "QQ4XYZ         599 018   599 007   QQ       3",
                                                    "QQ4XYZ      018 007 QQ   3"},
                                           LineCase{"OwnContinentTwoPoints",
                                                    {},
                                                    {"YY2B", "11", "18:05", "001"},
                                                    "YY2B           599 001   599 011   YY       2",
                                                    "YY2B        001 011 YY   2"},
                                           LineCase{"OwnEntityOnePoint",
                                                    {},
                                                    {"XX9Q", "11", "18:05", "001"},
                                                    "XX9Q           599 001   599 011   XX       1",
                                                    "XX9Q        001 011 XX   1"},
                                           LineCase{"TwelveCharacterCallFillsItsColumns",
                                                    {},
                                                    {"QQ3ABCDEFGHI", "100", "18:05", "001"},
                                                    "QQ3ABCDEFGHI   599 001   599 100   QQ       3",
                                                    "QQ3ABCDEFGHI001 100 QQ   3"},
                                           LineCase{"OneCharacterCallWithoutEntityScoresNothing",
                                                    {},
                                                    {"Q", "100", "18:05", "001"},
                                                    "Q              599 001   599 100            0",
                                                    "Q           001 100      0"},
                                           LineCase{"FourDigitSentNumberFillsItsColumns",
                                                    {},
                                                    {"QQ3ABC", "100", "18:05", "1000"},
                                                    "QQ3ABC         599 1000  599 100   QQ       3",
                                                    "QQ3ABC      1000100 QQ   3"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFileTest, ReceivedNumberStartingWithADigitIsFilledToThreeDigits) {
  const std::pair<const char*, const char*> cases[] = {{"5", "005 "},    {"23", "023 "},
                                                       {"1234", "1234"}, {"A5", "A5  "},
                                                       {"5A", "05A "},   {"023", "023 "}};
  for (const auto& [entered, logged] : cases) {
    commit("QQ3ABC", entered, "18:05", "001");
    EXPECT_EQ(qsoLinesOf("XX1AA.log").back().substr(58, 4), logged) << entered;
  }
}

TEST_F(LogFileTest, DupeCountsInItsTourButScoresNothing) {
  commit("QQ3ABC", "1", "18:05", "001");
  commit("QQ3ABC", "2", "18:07", "002");
  const scoring::TourTotals& totals = scoring::liveScore.totals;
  EXPECT_EQ(totals.tours[0].qsos, 2);
  EXPECT_EQ(totals.tours[0].points, 3);
  EXPECT_EQ(totals.tours[0].multipliers, 1);
  EXPECT_EQ(totals.sum.qsos, 2);
  EXPECT_EQ(state.qsoCount, 2);
}

TEST_F(LogFileTest, TheStepsTellTheDupeAndWorkOnTheScoreTheyAreGiven) {
  scoring::Score score;
  QsoFields fields;
  fields.date = "JAN.14.2024";
  fields.time = "18:05";
  fields.call = "QQ3ABC";
  fields.sent = "1";
  fields.rcvd = "2";
  EXPECT_FALSE(logQsoSteps(fields, score, scoring::entityTable, scoring::ownStation).dupe);
  EXPECT_EQ(fields.call.view(), "QQ3ABC      ") << "the fields come back padded";
  EXPECT_EQ(fields.sent.view(), "1   ");
  LoggedQso again = logQsoSteps(fields, score, scoring::entityTable, scoring::ownStation);
  EXPECT_TRUE(again.dupe);
  EXPECT_TRUE(again.line.view().ends_with(" DUPLICATE"));
  EXPECT_EQ(score.totals.sum.qsos, 2);
  EXPECT_EQ(score.totals.sum.points, 3);
  // The running contest has nothing of it.
  EXPECT_EQ(scoring::liveScore.totals.sum.qsos, 0);
  EXPECT_EQ(scoring::liveScore.dupes.count(), 1u);
  EXPECT_EQ(state.qsoCount, 0);
}

TEST_F(LogFileTest, FullStoreStillLogsCountsAndScores) {
  state.qsoCapacity = 1;
  commit("QQ3ABC", "1", "18:05", "001");
  commit("YY2B", "2", "18:06", "002");
  EXPECT_EQ(state.qsoCount, 1);
  EXPECT_EQ(qsoLinesOf("XX1AA.log").size(), 2u);
  EXPECT_EQ(scoring::liveScore.totals.sum.qsos, 2);
  EXPECT_EQ(scoring::liveScore.totals.sum.points, 5);
  EXPECT_EQ(qsoStore.records[1].size(), 0u);
}

TEST_F(LogFileTest, CommitCountsInTheTourOfItsOwnTimeWhateverTheIdleClockSays) {
  EXPECT_FALSE(commit("QQ3ABC", "1", "18:09", "001").tourChanged);
  // Committed a moment after the minute turned, before the idle loop saw it.
  ASSERT_EQ(state.currentTour, 1);
  EXPECT_TRUE(commit("QQ3ABC", "2", "18:10", "002").tourChanged);
  EXPECT_EQ(state.currentTour, 2);
  EXPECT_EQ(state.previousTour, 2);
  EXPECT_EQ(scoring::liveScore.totals.tours[1].qsos, 1);
  EXPECT_FALSE(qsoLinesOf("XX1AA.log").back().ends_with("DUPLICATE"));
  EXPECT_EQ(scoring::liveScore.totals.tours[1].multipliers, 1);
  EXPECT_FALSE(commit("QQ4XYZ", "3", "18:11", "003").tourChanged);
  // The idle clock saw the new tour but had not yet drawn it.
  state.currentTour = 3;
  EXPECT_TRUE(commit("QQ5XYZ", "4", "18:29", "004").tourChanged);
  EXPECT_FALSE(commit("QQ6XYZ", "5", "18:2x", "005").tourChanged) << "a time that is no time";
  EXPECT_EQ(state.currentTour, 3);
}

TEST_F(LogFileTest, QsoTakenJustBeforeMidnightKeepsTheDateOfItsTime) {
  // The clock has passed midnight by the time the line is written.
  fake.setWallClock({2025, 1, 2, 0, 0, 0});
  state.callField = "QQ3ABC";
  state.rcvdField = "1";
  state.qsoTimeText = "23:59";
  log::commitQso({2025, 1, 1, 23, 59, 59, 999999});
  ASSERT_FALSE(qsoLinesOf("XX1AA.log").empty());
  EXPECT_TRUE(qsoLinesOf("XX1AA.log").back().starts_with("JAN.01.2025"))
      << qsoLinesOf("XX1AA.log").back();
}

TEST_F(LogFileTest, DateAndTimeTextsFollowTheUtcClock) {
  struct Case {
    platform::CivilTime time;
    const char* date;
    const char* year;
    const char* clock;
  };
  const Case cases[] = {{{2025, 3, 3, 9, 5, 7}, "MAR.03.2025", "2025", "09:05:07"},
                        {{2024, 1, 14, 18, 5, 0}, "JAN.14.2024", "2024", "18:05:00"},
                        {{1999, 12, 31, 23, 59, 59}, "DEC.31.1999", "1999", "23:59:59"},
                        {{2030, 5, 10, 0, 0, 0}, "MAY.10.2030", "2030", "00:00:00"}};
  for (const Case& c : cases) {
    fake.setWallClock(c.time);
    EXPECT_EQ(currentDateText().view(), c.date);
    EXPECT_EQ(state.yearText.view(), c.year);
    EXPECT_EQ(currentTimeText().view(), c.clock);
  }
}

TEST_F(LogFileTest, ScoreTableHasTourRowsSumAndFinalScore) {
  commit("QQ3ABC", "1", "18:05", "001");
  auto& totals = scoring::liveScore.totals;
  totals.tours[0] = {12, 30, 8};
  totals.tours[1] = {3, 9, 2};
  totals.tours[6] = {1, 0, 0};  // tour 7 shows in the Sum row only
  totals.sum = {16, 90, 11};
  std::string before = readFile("XX1AA.log");

  writeLogTrailer();

  std::string text = readFile("XX1AA.log");
  ASSERT_TRUE(text.starts_with(before));
  EXPECT_EQ(text.substr(before.size()), testing::joinCrLf({
                                            "<END-OF-LOG>",
                                            "",
                                            "          SCORE  TABLE",
                                            std::string(32, '-'),
                                            "Tour      QSOs    Points    Mult",
                                            std::string(32, '-'),
                                            "1          12        30        8",
                                            "2           3         9        2",
                                            "3           0         0        0",
                                            "4           0         0        0",
                                            "5           0         0        0",
                                            "6           0         0        0",
                                            std::string(32, '-'),
                                            "Sum        16        90       11",
                                            "",
                                            "FINAL SCORE:         90   *   11  =  990 Total points",
                                            "",
                                            "* QQ0XYZ software",
                                            "<ENF-OF-FILE>",
                                        }));
}

TEST_F(LogFileTest, FinalScoreIsA32BitProductAndWideNumbersAreWrittenInFull) {
  scoring::liveScore.totals.sum = {65535, 65535, 65535};
  writeLogTrailer();
  std::vector<std::string> lines = linesOf("XX1AA.log");
  EXPECT_EQ(lines[lines.size() - 6], "Sum     65535     65535    65535");
  EXPECT_EQ(lines[lines.size() - 4],
            "FINAL SCORE:      65535   *   65535  =  4294836225 Total points");
}

// Faults injected into the log after start-up. Tests run as root, who can
// write anywhere, so the log's name is made to point at something that fails.
class LogWriteFailureTest : public LogFileTest {
 protected:
  void replaceLogBy(const std::function<void(const std::string&)>& make) {
    std::filesystem::remove("XX1AA.log");
    make("XX1AA.log");
  }
};

TEST_F(LogWriteFailureTest, LogThatCannotBeOpenedTellsItsErrorAndLogsNothing) {
  commit("QQ3ABC", "1", "18:05", "001");
  replaceLogBy([](const std::string& path) { std::filesystem::create_directory(path); });

  CommitResult result = commit("YY2B", "2", "18:16", "002");

  EXPECT_EQ(result.openError, EISDIR);
  EXPECT_FALSE(result.tourChanged);
  // Nothing of the QSO was counted or stored.
  EXPECT_EQ(scoring::liveScore.totals.sum.qsos, 1);
  EXPECT_EQ(scoring::liveScore.dupes.count(), 2u);
  EXPECT_EQ(state.qsoCount, 1);
  EXPECT_EQ(state.currentTour, 1);
}

// A full disk on the append is on the fake file system (log_hostile_files_test).
TEST_F(LogWriteFailureTest, ALogLinkedToADeviceIsNeverAppendedTo) {
  commit("QQ3ABC", "1", "18:05", "001");
  replaceLogBy([](const std::string& path) { std::filesystem::create_symlink("/dev/full", path); });

  CommitResult result = commit("YY2B", "2", "18:06", "002");

  EXPECT_EQ(result.openError, ELOOP);
  EXPECT_EQ(result.openProblem, "XX1AA.log is a link to /dev/full, a device, not a plain file");
  EXPECT_EQ(state.qsoCount, 1);
}

TEST_F(LogWriteFailureTest, WriteFailingPartWayLeavesTheEarlierQsosIntact) {
  commit("QQ3ABC", "1", "18:05", "001");
  commit("YY2B", "2", "18:06", "002");
  std::string committed = readFile("XX1AA.log");

  // The file may grow by ten bytes only: the next line's write fails half done.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limit = saved;
  limit.rlim_cur = committed.size() + 10;
  auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  base::ProgramExit exit = expectEnd([&] { commit("XX9Q", "3", "18:07", "003"); });
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(exit.code, EFBIG);
  EXPECT_TRUE(readFile("XX1AA.log").starts_with(committed));
}

TEST_F(LogWriteFailureTest, ScoreTableThatCannotBeWrittenIsFatal) {
  replaceLogBy([](const std::string& path) { std::filesystem::create_symlink("/dev/full", path); });
  base::ProgramExit exit = expectEnd([] { writeLogTrailer(); });
  EXPECT_EQ(exit.code, ELOOP);
  EXPECT_EQ(exit.report,
            "zt-kori: XX1AA.log is a link to /dev/full, a device, not a plain file (error 40)");
  replaceLogBy([](const std::string& path) { std::filesystem::create_directory(path); });
  EXPECT_EQ(expectEnd([] { writeLogTrailer(); }).code, EISDIR);
}

}  // namespace
}  // namespace kori::log
