// SPDX-License-Identifier: GPL-3.0-or-later
// The log against a full disk, a lost log with only its backup left, a log
// under an upper-case name and a log that is a link, on the fake file system.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>
#include <vector>

#include "durability/durability_fixture.h"
#include "log/log_file.h"
#include "log/log_replay.h"
#include "log/log_rewrite.h"
#include "platform/files.h"

namespace kori::log {
namespace {

using Operation = platform::FakeFileSystem::Operation;

class LogHostileFilesTest : public testing::DurabilityTest {
 protected:
  void SetUp() override {
    DurabilityTest::SetUp();
    fake.setWallClock({2024, 1, 14, 18, 5, 0, 0});
  }

  // A log as a run with these calls left it, without its score table.
  std::string runLog(const std::vector<std::string>& calls) {
    freshFiles();
    startWithLog();
    int minute = 1;
    for (const std::string& call : calls) commit(call, "1", "18:0" + std::to_string(minute++));
    return files.content("XX1AA.log").value_or("");
  }

  std::optional<std::string> tempLog() const {
    return files.content(platform::temporaryNameFor("XX1AA.log"));
  }
};

TEST_F(LogHostileFilesTest, ACommitThatFillsTheDiskLeavesNoHalfLineForTheNextStart) {
  for (std::size_t space : {std::size_t{0}, std::size_t{18}, std::size_t{73}}) {
    SCOPED_TRACE(space);
    const std::string before = runLog({"QQ3ABC", "YY1AB"});
    files.setSpaceLeft(space);
    base::ProgramExit exit = expectEnd([&] { commit("QQ4XYZ", "2", "18:07"); });
    EXPECT_EQ(exit.code, ENOSPC);
    EXPECT_EQ(files.content("XX1AA.log"), before);
    EXPECT_EQ(files.survivingContent("XX1AA.log"), before);

    files.setSpaceLeft(std::nullopt);
    startWithLog();
    EXPECT_EQ(callsIn(files.content("XX1AA.log")), (std::vector<std::string>{"QQ3ABC", "YY1AB"}));
  }
}

TEST_F(LogHostileFilesTest, AFailedSyncOfACommitCutsItsLineBackToo) {
  const std::string before = runLog({"QQ3ABC"});
  files.failOperation(Operation::SyncData, 1, EIO);
  EXPECT_EQ(expectEnd([&] { commit("YY1AB", "2", "18:07"); }).code, EIO);
  EXPECT_EQ(files.survivingContent("XX1AA.log"), before);
}

TEST_F(LogHostileFilesTest, ALostLogKeepsItsBackupUnderANameNoStartOverwrites) {
  files.addFile("XX1AA.bak", "the only copy");
  files.addFile("XX1AA.bak-20240114-1805", "kept by an earlier start");
  startWithLog();

  ASSERT_EQ(loadMessages.keptBackups, std::vector<std::string>{"XX1AA.bak-20240114-1805-2"});
  EXPECT_EQ(files.content("XX1AA.bak-20240114-1805-2"), "the only copy");
  EXPECT_EQ(files.survivingContent("XX1AA.bak-20240114-1805-2"), "the only copy");
  EXPECT_EQ(files.content("XX1AA.bak-20240114-1805"), "kept by an earlier start");
  EXPECT_EQ(callsIn(files.content("XX1AA.log")), std::vector<std::string>{});

  // Without a backup there is nothing to keep.
  freshFiles();
  startWithLog();
  EXPECT_EQ(loadMessages.keptBackups.back(), "");
}

TEST_F(LogHostileFilesTest, GoingBackAtALostLogWritesNothing) {
  files.addFile("XX1AA.bak", "the only copy");
  loadMessages.goOn = false;
  prepareStation("XX1AA");
  EXPECT_FALSE(loadLog(loadMessages));
  EXPECT_EQ(files.content("XX1AA.bak"), "the only copy");
  EXPECT_EQ(files.content("XX1AA.log"), std::nullopt);
  EXPECT_EQ(tempLog(), std::nullopt);
  EXPECT_EQ(files.content("XX1AA.bak-20240114-1805"), std::nullopt);
}

TEST_F(LogHostileFilesTest, AnUpperCaseLogIsReplayedCommittedAndRewrittenUnderItsOwnName) {
  const std::string old = runLog({"QQ3ABC", "YY1AB"});
  freshFiles();
  files.addFile("XX1AA.LOG", old);
  startWithLog();
  EXPECT_EQ(loadMessages.told, std::vector<std::string>{"replaying"});
  EXPECT_EQ(files.content("XX1AA.bak"), old);
  commit("QQ4XYZ", "2", "18:07");
  rewriteLog();
  EXPECT_EQ(callsIn(files.content("XX1AA.LOG")),
            (std::vector<std::string>{"QQ3ABC", "YY1AB", "QQ4XYZ"}));
  EXPECT_EQ(files.content("XX1AA.log"), std::nullopt);
  EXPECT_EQ(tempLog(), std::nullopt);
}

TEST_F(LogHostileFilesTest, ALogLinkedToOnesOwnFileIsRewrittenThereAndStaysALink) {
  const std::string old = runLog({"QQ3ABC"});
  freshFiles();
  files.addFolder("logs");
  files.addFile("logs/XX1AA.log", old);
  files.setPermissions("logs/XX1AA.log", 0600);
  files.addLink("XX1AA.log", "logs/XX1AA.log");

  startWithLog();
  commit("YY1AB", "2", "18:07");
  rewriteLog();

  EXPECT_TRUE(files.isLink("XX1AA.log"));
  EXPECT_EQ(callsIn(files.survivingContent("logs/XX1AA.log")),
            (std::vector<std::string>{"QQ3ABC", "YY1AB"}));
  EXPECT_EQ(files.permissions("logs/XX1AA.log"), 0600u);
  EXPECT_EQ(files.content("XX1AA.bak"), old) << "the backup is the file, not a second link";
  EXPECT_EQ(files.content(platform::temporaryNameFor("logs/XX1AA.log")), std::nullopt);
}

TEST_F(LogHostileFilesTest, ALogLinkedToAnythingElseStopsTheStartWithTheLinkRefused) {
  const std::string old = runLog({"QQ3ABC"});
  freshFiles();
  files.addFolder("theirs");
  files.addFile("theirs/log", old);
  files.giveToOtherUser("theirs/log");
  files.addLink("XX1AA.log", "theirs/log");
  EXPECT_EQ(expectEnd([&] { startWithLog(); }).code, ELOOP);
  EXPECT_EQ(files.content("theirs/log"), old);
  EXPECT_TRUE(files.isLink("XX1AA.log"));
}

}  // namespace
}  // namespace kori::log
