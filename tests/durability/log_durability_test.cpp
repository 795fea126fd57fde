// SPDX-License-Identifier: GPL-3.0-or-later
// The log under a power cut at every step of a commit, a start-up and a
// rewrite: nothing committed is lost and the log's name never points at a
// half-written log.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "durability/durability_fixture.h"
#include "log/log_file.h"
#include "log/log_replay.h"
#include "log/log_rewrite.h"
#include "log/qso_store.h"

namespace kori::log {
namespace {

using platform::CutPoint;
using platform::cutPowerAtEveryStep;
using Operation = platform::FakeFileSystem::Operation;

struct Qso {
  const char* call;
  const char* rcvd;
  const char* time;
};

const std::vector<Qso> kEarlierQsos = {
    {"QQ3ABC", "1", "18:01"}, {"YY1AB", "2", "18:03"}, {"QQ4XYZ", "3", "18:05"}};

class LogDurabilityTest : public testing::DurabilityTest {
 protected:
  // The log that a run with these QSOs left on quitting: header, QSO lines
  // and the score table.
  std::string finishedLog(const std::vector<Qso>& qsos) {
    freshFiles();
    fake.pressKey(13);  // no log yet: the notice waits for Enter
    startWithLog();
    for (const Qso& qso : qsos) commit(qso.call, qso.rcvd, qso.time);
    writeLogTrailer();
    return files.content("XX1AA.log").value_or("");
  }

  // A start-up of XX1AA on a folder holding this log.
  void startOn(const std::string& oldLog) {
    freshFiles();
    files.addFile("XX1AA.log", oldLog);
    startWithLog();
  }

  std::optional<std::string> log() const { return files.content("XX1AA.log"); }
};

TEST_F(LogDurabilityTest, ACommittedQsoSurvivesAPowerCutOnceTheCommitReturned) {
  const std::string oldLog = finishedLog({kEarlierQsos[0], kEarlierQsos[1]});
  const std::vector<Qso> newQsos = {
      {"QQ5DEF", "3", "18:05"}, {"YY2CD", "4", "18:07"}, {"QQ6GHI", "5", "18:09"}};
  const std::vector<std::string> allCalls = {"QQ3ABC", "YY1AB", "QQ5DEF", "YY2CD", "QQ6GHI"};
  std::size_t returned = 0;
  cutPowerAtEveryStep(
      files,
      [&] {
        startOn(oldLog);
        returned = 0;
      },
      [&] {
        for (const Qso& qso : newQsos) {
          commit(qso.call, qso.rcvd, qso.time);
          ++returned;
        }
      },
      [&](const CutPoint& cut) {
        std::vector<std::string> calls = callsIn(log());
        // The QSO being committed when the power went may be in or not.
        EXPECT_GE(calls.size(), 2 + returned) << cut.text();
        EXPECT_LE(calls.size(), 3 + returned) << cut.text();
        std::vector<std::string> expected(
            allCalls.begin(), allCalls.begin() + std::min(calls.size(), allCalls.size()));
        EXPECT_EQ(calls, expected) << cut.text();
      });
}

TEST_F(LogDurabilityTest, AQsoCommittedAfterTheLogWasRemovedSurvivesACutOnceTheCommitReturned) {
  const std::string oldLog = finishedLog(kEarlierQsos);
  cutPowerAtEveryStep(
      files,
      [&] {
        startOn(oldLog);
        // Removed from the folder while the program runs; the commit makes it anew.
        ASSERT_EQ(files.unlink("XX1AA.log"), 0);
        ASSERT_EQ(files.syncFolder("."), 0);
      },
      [&] { commit("QQ5DEF", "4", "18:07"); },
      [&](const CutPoint& cut) {
        std::vector<std::string> calls = callsIn(log());
        if (cut.finished || !calls.empty()) {
          EXPECT_EQ(calls, std::vector<std::string>{"QQ5DEF"}) << cut.text();
        }
      });
}

TEST_F(LogDurabilityTest, ACommitThatCannotWriteOrSyncEndsTheProgramInsteadOfReturning) {
  const std::string oldLog = finishedLog(kEarlierQsos);
  struct Case {
    Operation kind;
    int error;
  };
  for (const Case& test : {Case{Operation::Write, ENOSPC}, Case{Operation::SyncData, EIO}}) {
    startOn(oldLog);
    files.failOperation(test.kind, 1, test.error);
    base::ProgramExit exit = expectEnd([&] { commit("QQ5DEF", "4", "18:07"); });
    EXPECT_EQ(exit.code, test.error) << static_cast<int>(test.kind);
  }
  // A log that cannot be opened is told to the caller, which ends the
  // program with "DISK WRITING ERROR "; nothing of the QSO is counted.
  startOn(oldLog);
  files.failOperation(Operation::Open, 1, ENOSPC);
  EXPECT_EQ(commit("QQ5DEF", "4", "18:07").openError, ENOSPC);
  EXPECT_EQ(contest::state.qsoCount, kEarlierQsos.size());
}

TEST_F(LogDurabilityTest, AStartUpCutAtAnyStepKeepsTheWholeOldLogUnderTheLogOrTheBackupName) {
  const std::string oldLog = finishedLog(kEarlierQsos);
  const std::string oldBackup = "the log as the start before found it\r\n";
  auto prepare = [&] {
    freshFiles();
    files.addFile("XX1AA.log", oldLog);
    files.addFile("XX1AA.bak", oldBackup);
    prepareStation("XX1AA");
  };
  prepare();
  loadLog(loadMessages);
  const std::optional<std::string> replayed = log();
  ASSERT_NE(replayed, oldLog) << "the replay leaves the score table out";
  const std::vector<std::string> calls = {"QQ3ABC", "YY1AB", "QQ4XYZ"};
  ASSERT_EQ(callsIn(replayed), calls);

  cutPowerAtEveryStep(
      files, prepare, [this] { loadLog(loadMessages); },
      [&](const CutPoint& cut) {
        std::optional<std::string> backup = files.content("XX1AA.bak");
        EXPECT_TRUE(log() == oldLog || log() == replayed) << cut.text();
        EXPECT_TRUE(backup == oldBackup || backup == oldLog) << cut.text();
        if (cut.finished || log() == replayed) {
          EXPECT_EQ(backup, oldLog) << cut.text() << ": the old log is under neither name";
        }
        if (cut.finished) {
          EXPECT_EQ(log(), replayed) << cut.text();
        }

        // The start after the cut replays every QSO.
        prepareStation("XX1AA");
        loadLog(loadMessages);
        EXPECT_EQ(callsIn(log()), calls) << cut.text();
      });
}

TEST_F(LogDurabilityTest, ARewriteCutAtAnyStepLeavesTheWholeOldOrTheWholeNewLog) {
  const std::string oldLog = finishedLog(kEarlierQsos);
  auto prepare = [&] {
    startOn(oldLog);
    // The second QSO's callsign as the log editor stores an edited row.
    std::string record = qsoStore.records[1].str();
    record.replace(16, 12, "YY9ZZ       ");
    qsoStore.records[1] = record;
  };
  prepare();
  const std::optional<std::string> before = log();
  rewriteLog();
  const std::optional<std::string> after = log();
  ASSERT_EQ(callsIn(before), (std::vector<std::string>{"QQ3ABC", "YY1AB", "QQ4XYZ"}));
  ASSERT_EQ(callsIn(after), (std::vector<std::string>{"QQ3ABC", "YY9ZZ", "QQ4XYZ"}));

  cutPowerAtEveryStep(
      files, prepare, [] { rewriteLog(); },
      [&](const CutPoint& cut) {
        if (cut.finished) {
          EXPECT_EQ(log(), after) << cut.text();
        } else {
          EXPECT_TRUE(log() == before || log() == after) << cut.text();
        }
      });
}

}  // namespace
}  // namespace kori::log
