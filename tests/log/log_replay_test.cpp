// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up with an old log: backup, fresh header, replay and what it rebuilds.
#include "log/log_replay.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "contest/contest_state.h"
#include "log/log_file.h"
#include "log/log_fixture.h"
#include "log/qso_store.h"
#include "platform/fake/fake_platform.h"
#include "scoring/score.h"

namespace kori::log {
namespace {

using contest::state;

using testing::placed;
using testing::writtenQsoLine;

class LogReplayTest : public testing::LogTest {
 protected:
  // An old log of XX1AA: a header, the given lines and nothing else.
  void writeOldLog(const std::vector<std::string>& lines, const std::string& name = "XX1AA.log") {
    std::vector<std::string> all = testing::headerFor("XX1AA", "XX  ");
    all.insert(all.end(), lines.begin(), lines.end());
    writeFile(name, testing::joinCrLf(all));
  }

  std::vector<std::string> replayedCalls() const {
    std::vector<std::string> calls;
    for (const std::string& line : qsoLinesOf("XX1AA.log")) calls.push_back(line.substr(29, 12));
    return calls;
  }
};

TEST_F(LogReplayTest, LogOfARunIsReproducedLineForLineAfterAFreshHeader) {
  startWithLog();  // no log yet
  EXPECT_EQ(loadMessages.told, std::vector<std::string>{"not found"});
  commit("QQ3ABC", "23", "18:05", "017");
  commit("QQ3ABC", "24", "18:07", "018");  // dupe
  commit("QQ4XYZ", "5A", "18:16", "019");
  commit("YY2B", "1234", "18:59", "1000");
  commit("Q", "A5", "18:59", "1001");
  std::vector<std::string> logged = qsoLinesOf("XX1AA.log");
  writeLogTrailer();
  std::string lastRun = readFile("XX1AA.log");

  startWithLog();

  EXPECT_EQ(loadMessages.told, std::vector<std::string>{"replaying"});
  EXPECT_EQ(readFile("XX1AA.bak"), lastRun);
  std::vector<std::string> expected = testing::headerFor("XX1AA", "XX  ");
  expected.insert(expected.end(), logged.begin(), logged.end());
  EXPECT_EQ(readFile("XX1AA.log"), testing::joinCrLf(expected));
  EXPECT_FALSE(std::filesystem::exists(platform::temporaryNameFor("XX1AA.log")));

  // What the QSOs determine is rebuilt.
  EXPECT_EQ(state.qsoCount, 5);
  EXPECT_EQ(scoring::liveScore.totals.sum.qsos, 5);
  EXPECT_EQ(scoring::liveScore.totals.sum.points, 3 + 0 + 3 + 2 + 0);
  EXPECT_EQ(scoring::liveScore.totals.sum.multipliers, 3);
  EXPECT_EQ(qsoStore.records[1].view().substr(36), "     -");
  EXPECT_EQ(state.currentTour, 6);
  EXPECT_EQ(state.previousTour, 6);
  EXPECT_EQ(state.lastCall.view(), "Q");
  EXPECT_EQ(state.lastSentNumberText.view(), "1001");
  EXPECT_EQ(state.sentNumber, 1002);
  EXPECT_EQ(state.sentNumberText.view(), "1002");
  // A dupe of the old log is a dupe again after the replay.
  EXPECT_TRUE(scoring::dupeLookupInsert(scoring::liveScore.dupes, "QQ4XYZ      ", 2));
}

TEST_F(LogReplayTest, QsosCommittedAfterStartUpLeaveTheBackupAlone) {
  writeOldLog({writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "017", "023")});
  std::string old = readFile("XX1AA.log");
  startWithLog();
  commit("YY2B", "1", "18:06");
  EXPECT_EQ(readFile("XX1AA.bak"), old);
  EXPECT_EQ(qsoLinesOf("XX1AA.log").size(), 2u);
}

TEST_F(LogReplayTest, SentNumberFollowsTheLastReplayedQso) {
  writeOldLog({writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "016", "023"),
               writtenQsoLine("JAN.14.2024", "18:06", "YY2B", "017", "023")});
  startWithLog();
  EXPECT_EQ(state.sentNumber, 18);
  EXPECT_EQ(state.sentNumberText.view(), "018");
  EXPECT_EQ(state.lastSentNumberText.view(), "017");
  EXPECT_EQ(state.lastCall.view(), "YY2B");
}

TEST_F(LogReplayTest, QsosThatLeaveNoRecordStillGiveTheirNumberAndCall) {
  writeOldLog({writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "016", "023"),
               writtenQsoLine("JAN.14.2024", "18:06", "YY2B", "017", "023")});
  prepareStation("XX1AA");
  state.qsoCapacity = 0;
  state.sentNumber = 5;
  log::loadLog(loadMessages);
  EXPECT_EQ(state.qsoCount, 0);
  EXPECT_EQ(qsoLinesOf("XX1AA.log").size(), 2u);
  // Without a record the number is not stepped on: it is offered as logged.
  EXPECT_EQ(state.sentNumberText.view(), "017 ");
  EXPECT_EQ(state.sentNumber, 5);
  EXPECT_EQ(state.lastCall.view(), "YY2B");
}

TEST_F(LogReplayTest, TourComesFromTheMinutesOfEachLine) {
  struct Case {
    const char* time;
    int tour;
  };
  const Case cases[] = {{"18:47", 5}, {"18:5x", 1}, {"18:00", 1}, {"18:09", 1}, {"18:10", 2},
                        {"18:62", 7}, {"18:70", 1}, {"18:99", 1}, {"18: 5", 1}, {"18:5 ", 1}};
  for (const Case& c : cases) {
    writeOldLog({writtenQsoLine("JAN.14.2024", c.time, "QQ3ABC", "017", "023")});
    startWithLog();
    EXPECT_EQ(scoring::liveScore.totals.tours[c.tour - 1].qsos, 1) << c.time;
    std::vector<std::string> lines = qsoLinesOf("XX1AA.log");
    ASSERT_EQ(lines.size(), 1u) << c.time;
    EXPECT_EQ(lines[0].substr(22, 5), c.time);
  }
}

TEST_F(LogReplayTest, UnreadableMinutesLeaveThePreviousTourAsItWas) {
  writeOldLog({writtenQsoLine("JAN.14.2024", "18:25", "QQ3ABC", "017", "023"),
               writtenQsoLine("JAN.14.2024", "18:2x", "YY2B", "018", "023")});
  startWithLog();
  EXPECT_EQ(state.currentTour, 1);
  EXPECT_EQ(state.previousTour, 3);
}

TEST_F(LogReplayTest, LineWithoutADateTakesTheDateOfTheLineBefore) {
  writeOldLog({writtenQsoLine("FEB.02.2023", "18:05", "QQ3ABC", "017", "023"),
               writtenQsoLine("12345678901", "18:06", "YY2B", "018", "023")});
  startWithLog();
  std::vector<std::string> lines = qsoLinesOf("XX1AA.log");
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1].substr(0, 11), "FEB.02.2023");
  EXPECT_EQ(lines[1].substr(29, 4), "YY2B");
}

TEST_F(LogReplayTest, FirstLineWithoutADateTakesTodaysDate) {
  fake.setWallClock({2025, 3, 3, 9, 5, 7});
  writeOldLog({writtenQsoLine("03.03.2025x", "18:05", "QQ3ABC", "017", "023")});
  startWithLog();
  std::vector<std::string> lines = qsoLinesOf("XX1AA.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 13), "MAR.03.2025  ");
  EXPECT_EQ(lines[0].size(), 74u);
}

TEST_F(LogReplayTest, LineTooShortAfterItsTimeIsNotLoggedButItsDateAndTourStay) {
  // Long enough for the filter only through its leading blanks.
  std::string dateOnly = std::string(40, ' ') + "APR.01.2024 3.5 CW 18:33 QQ3AB";
  std::string lastOnly = std::string(40, ' ') + "MAY.02.2024 3.5 CW 18:47 YY2B";
  writeOldLog({dateOnly, writtenQsoLine("12345678901", "18:34", "QQ3ABC", "017", "023"), lastOnly});
  startWithLog();
  std::vector<std::string> lines = qsoLinesOf("XX1AA.log");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].substr(0, 29), "APR.01.2024  3.5  CW  18:34  ");
  EXPECT_EQ(state.currentTour, 5);
  EXPECT_EQ(state.previousTour, 5);

  // Line by line: what each leaves to the next.
  ReplayCarry carry;
  EXPECT_FALSE(readReplayedLine(dateOnly, carry));
  EXPECT_EQ(carry.date.view(), "APR.01.2024");
  EXPECT_EQ(carry.time.view(), "18:33");
  EXPECT_EQ(carry.tour, 4);
  std::optional<QsoFields> qso =
      readReplayedLine(writtenQsoLine("12345678901", "18:34", "QQ3ABC", "017", "023"), carry);
  ASSERT_TRUE(qso);
  EXPECT_EQ(qso->date.view(), "APR.01.2024");
  EXPECT_EQ(qso->tour, 4);
  EXPECT_FALSE(readReplayedLine(lastOnly, carry));
  EXPECT_EQ(carry.date.view(), "MAY.02.2024");
  EXPECT_EQ(carry.time.view(), "18:47");
  EXPECT_EQ(carry.tour, 5);
}

TEST_F(LogReplayTest, LinesThatAreNoQsoLinesArePassedOver) {
  std::string qso = writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "017", "023");
  std::string finalScore = "FINAL SCORE:      65535   *   65535  =  4294836225 Total points";
  ASSERT_GT(finalScore.size(), 55u);
  writeOldLog({
      qso.substr(0, 55),                                              // 55 characters: too short
      std::string(60, 'A'),                                           // no ':'
      finalScore,                                                     // the score line
      "JAN.14.2024  3.5  CW  18:06  YY2B  SCORE  599 018   599 023",  // "SCORE" anywhere
      qso,
  });
  startWithLog();
  EXPECT_EQ(replayedCalls(), std::vector<std::string>{"QQ3ABC      "});
}

// The log editor may leave a QSO line without the ':' of its time (a deleted
// time shifts the fields left), with "SCORE" in its callsign or with a blank
// field: it is still a QSO, and its fields come back as they were written.
TEST_F(LogReplayTest, QsoLinesAnEditLeftOddAreReplayedAsWritten) {
  writeOldLog({
      writtenQsoLine("JAN.14.2024", "SP9DV", "007", "03M", "2"),
      writtenQsoLine("JAN.14.2024", "18:17", "SCORE1", "018", "023"),
      writtenQsoLine("JAN.14.2024", "18:18", "QQ3ABC", "019", "", " DUPLICATE"),
      writtenQsoLine("JAN.14.2024", "", "YY2B", "020", "024"),
  });
  startWithLog();
  EXPECT_EQ(replayedCalls(), (std::vector<std::string>{"007         ", "SCORE1      ",
                                                       "QQ3ABC      ", "YY2B        "}));
  ASSERT_EQ(state.qsoCount, 4);
  EXPECT_EQ(qsoStore.records[2].view().substr(28, 8), "019     ") << "the blank number stays";
  EXPECT_EQ(qsoStore.records[3].view().substr(11, 17), "     YY2B        ") << "no time";
  EXPECT_EQ(scoring::liveScore.totals.tours[0].qsos, 2) << "times that are no time count in tour 1";
}

TEST_F(LogReplayTest, LinesAreCutTo80CharactersBeforeTheFilter) {
  std::string qso = writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "017", "023");
  std::string noTime = placed(74, {{1, "JAN.14.2024"}, {23, "18.05"}, {30, "YY2B"}});
  writeOldLog({
      noTime + std::string(10, ' ') + ":",  // its ':' at column 85 is cut off
      qso + "      SCORE",                  // its SCORE at column 81 is cut off
      qso + std::string(200, 'X'),          // a long tail does not disturb the QSO
  });
  startWithLog();
  EXPECT_EQ(replayedCalls(), (std::vector<std::string>{"QQ3ABC      ", "QQ3ABC      "}));
}

TEST_F(LogReplayTest, LogWithLfLineEndsAndNoFinalLineEndIsReplayed) {
  std::string qso1 = writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "017", "023");
  std::string qso2 = writtenQsoLine("JAN.14.2024", "18:06", "YY2B", "018", "024");
  writeFile("XX1AA.log", "<START-OF-LOG>\n" + qso1 + "\n" + qso2);
  startWithLog();
  EXPECT_EQ(replayedCalls(), (std::vector<std::string>{"QQ3ABC      ", "YY2B        "}));
}

TEST_F(LogReplayTest, SlashInTheCallsignBecomesADashInTheFileNames) {
  writeOldLog({writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "017", "023")}, "QQ3ABC-P.log");
  std::string old = readFile("QQ3ABC-P.log");
  startWithLog("QQ3ABC/P");
  EXPECT_EQ(state.logBaseName.view(), "QQ3ABC-P");
  EXPECT_EQ(readFile("QQ3ABC-P.bak"), old);
  EXPECT_EQ(linesOf("QQ3ABC-P.log")[2], "Station: QQ3ABC/P");
  EXPECT_EQ(qsoLinesOf("QQ3ABC-P.log").size(), 1u);
}

TEST_F(LogReplayTest, BytesUnsafeInAFileNameBecomeDashes) {
  const std::pair<std::string, std::string> cases[] = {
      {"QQ3ABC/P", "QQ3ABC-P"},          {std::string("QQ\0AB", 5), "QQ-AB"},
      {"QQ\x1F\x7F\tA\r\n", "QQ---A--"}, {"//", "--"},
      {"Q\xC4Z 1", "Q\xC4Z 1"},
  };
  for (const auto& [call, base] : cases) EXPECT_EQ(logBaseNameFor(call).view(), base);

  // A control byte from the settings file never reaches the folder.
  startWithLog(std::string("QQ\0\n", 4));
  EXPECT_TRUE(std::filesystem::exists("QQ--.log"));
}

TEST_F(LogReplayTest, NoOldLogIsToldAndLeavesAFreshLog) {
  writeFile("XX1AA.bak", "an older backup");
  startWithLog();
  EXPECT_EQ(loadMessages.told, std::vector<std::string>{"not found"});
  EXPECT_EQ(readFile("XX1AA.log"), testing::joinCrLf(testing::headerFor("XX1AA", "XX  ")));
  EXPECT_FALSE(std::filesystem::exists("XX1AA.bak"));
  EXPECT_EQ(state.qsoCount, 0);
}

// The operator answers the notice before the new log takes the log's name.
TEST_F(LogReplayTest, NoOldLogIsToldBeforeTheLogsNameIsTakenAndKeepsTheSentNumber) {
  struct NeverAnswered final : LoadMessages {
    bool oldLogNotFound(const std::string&) override {
      EXPECT_FALSE(std::filesystem::exists("XX1AA.log"));
      throw platform::ScriptExhausted{};
    }
    void replayingOldLog() override { ADD_FAILURE() << "nothing to replay"; }
  } messages;
  prepareStation("XX1AA");
  state.sentNumberText = "007";
  EXPECT_THROW(loadLog(messages), platform::ScriptExhausted);
  EXPECT_EQ(state.sentNumberText.view(), "007");
  // The log's name was never taken by a half-made log.
  EXPECT_FALSE(std::filesystem::exists("XX1AA.log"));
}

TEST_F(LogReplayTest, TwoStartsInARowKeepTheLogOfTheFirstRunAsBackup) {
  writeOldLog({writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "017", "023")});
  startWithLog();
  commit("YY2B", "1", "18:06");
  std::string firstRun = readFile("XX1AA.log");

  startWithLog();

  EXPECT_EQ(readFile("XX1AA.bak"), firstRun);
  EXPECT_EQ(readFile("XX1AA.log"), firstRun);
  EXPECT_EQ(state.qsoCount, 2);
}

TEST_F(LogReplayTest, ReadOnlyOldLogIsReplayedAndBackedUp) {
  writeOldLog({writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "017", "023")});
  std::string old = readFile("XX1AA.log");
  ::chmod("XX1AA.log", 0444);
  writeFile("XX1AA.bak", "older");
  ::chmod("XX1AA.bak", 0444);
  startWithLog();
  EXPECT_EQ(readFile("XX1AA.bak"), old);
  EXPECT_EQ(qsoLinesOf("XX1AA.log").size(), 1u);
}

// The log's name holds a complete log at every instant: a start that dies
// while it writes the new log leaves the old log and backup as they were.
TEST_F(LogReplayTest, StartThatDiesDuringTheReplayLeavesTheOldLogInPlace) {
  writeOldLog({writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "017", "023"),
               writtenQsoLine("JAN.14.2024", "18:06", "YY2B", "018", "023")});
  writeFile("XX1AA.bak", "the backup before");
  std::string old = readFile("XX1AA.log");
  // A folder under the temporary name cannot be removed: the new log is never made.
  std::filesystem::create_directory(platform::temporaryNameFor("XX1AA.log"));

  base::ProgramExit exit = expectEnd([&] { startWithLog(); });

  EXPECT_EQ(exit.code, EISDIR);
  EXPECT_EQ(readFile("XX1AA.log"), old);
  EXPECT_EQ(readFile("XX1AA.bak"), "the backup before");
}

TEST_F(LogReplayTest, LeftoverOfAStartThatWasKilledIsOverwritten) {
  writeOldLog({writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "017", "023")});
  writeFile(platform::temporaryNameFor("XX1AA.log"), "half a log of a killed start\r\nJAN.1");
  startWithLog();
  EXPECT_EQ(replayedCalls(), std::vector<std::string>{"QQ3ABC      "});
  EXPECT_FALSE(std::filesystem::exists(platform::temporaryNameFor("XX1AA.log")));
}

TEST_F(LogReplayTest, LogNameTakenByAFolderIsAFatalErrorThatKeepsTheFolder) {
  std::filesystem::create_directory("XX1AA.log");
  writeFile("XX1AA.log/inside", "kept");
  base::ProgramExit exit = expectEnd([&] { startWithLog(); });
  EXPECT_NE(exit.code, 0);
  EXPECT_EQ(readFile("XX1AA.log/inside"), "kept");
}

}  // namespace
}  // namespace kori::log
