// SPDX-License-Identifier: GPL-3.0-or-later
// The file helpers on the fake file system, with the power cut at every step:
// a file holds its whole old or its whole new content, never a mix or nothing.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/fake/fake_file_system.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace kori::platform {
namespace {

using Operation = FakeFileSystem::Operation;

const std::optional<std::string> kMissing;

class FilesPowerCutTest : public ::testing::Test {
 protected:
  void SetUp() override { installFileSystem(&files); }
  void TearDown() override { installFileSystem(nullptr); }

  // A fresh fake with a durable file at path, or none.
  void startWith(const std::string& path, const std::optional<std::string>& content) {
    files = FakeFileSystem();
    if (content) files.addFile(path, *content);
  }

  // What survived at path is the old or the new content, and the new once
  // the step returned.
  void expectOldOrNew(const CutPoint& cut, const std::string& path,
                      const std::optional<std::string>& old, const std::string& fresh) {
    std::optional<std::string> survived = files.content(path);
    if (cut.finished) {
      EXPECT_EQ(survived, fresh) << cut.text();
    } else if (survived != old) {
      EXPECT_EQ(survived, fresh) << cut.text() << "; neither old nor new";
    }
  }

  FakeFileSystem files;
};

TEST_F(FilesPowerCutTest, ReplaceFileLeavesTheOldOrTheNewFileAtEveryCut) {
  for (const std::optional<std::string>& old : {std::optional<std::string>("old\r\n"), kMissing}) {
    SCOPED_TRACE(old ? "over an old file" : "without an old file");
    cutPowerAtEveryStep(
        files, [&] { startWith("settings", old); },
        [] { EXPECT_EQ(replaceFile("settings", "new\r\n"), 0); },
        [&](const CutPoint& cut) { expectOldOrNew(cut, "settings", old, "new\r\n"); });
  }
}

TEST_F(FilesPowerCutTest, AFailedReplaceLeavesTheOldFileAndNoTemporary) {
  struct Case {
    Operation kind;
    int error;
  };
  const Case cases[] = {{Operation::Open, ENOSPC},
                        {Operation::Write, ENOSPC},
                        {Operation::SyncData, EIO},
                        {Operation::Rename, EIO}};
  for (const Case& test : cases) {
    startWith("settings", "old");
    files.failOperation(test.kind, 1, test.error);
    EXPECT_EQ(replaceFile("settings", "new"), test.error) << static_cast<int>(test.kind);
    EXPECT_EQ(files.content("settings"), "old");
    EXPECT_EQ(files.content(temporaryNameFor("settings")), kMissing);
  }
}

TEST_F(FilesPowerCutTest, AnOutputFileSurvivesWholeOnceSyncAndCloseReturned) {
  struct Case {
    const char* what;
    bool truncate;
    std::optional<std::string> old;
    std::string fresh;
  };
  const Case cases[] = {
      {"appended to", false, "line 1\r\n", "line 1\r\nline 2\r\n"},
      {"cut and rewritten", true, "line 1\r\n", "line 2\r\n"},
      {"created by an append", false, kMissing, "line 2\r\n"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    cutPowerAtEveryStep(
        files, [&] { startWith("log", test.old); },
        [&] {
          OutputFile file;
          ASSERT_EQ(file.open("log", test.truncate), 0);
          file.writeLine("line 2");
          EXPECT_EQ(file.syncAndClose(), 0);
        },
        [&](const CutPoint& cut) {
          // A file the open created may keep its name without its bytes: no
          // more than nothing, as before.
          if (!test.old && !cut.finished && files.content("log") == "") return;
          expectOldOrNew(cut, "log", test.old, test.fresh);
        });
  }
}

TEST_F(FilesPowerCutTest, AFailedWriteOrSyncIsReportedBySyncAndClose) {
  for (Operation kind : {Operation::Write, Operation::SyncData}) {
    startWith("log", "old");
    files.failOperation(kind, 1, EIO);
    OutputFile file;
    ASSERT_EQ(file.open("log", false), 0);
    file.writeLine("new");
    EXPECT_EQ(file.syncAndClose(), EIO) << static_cast<int>(kind);
    files.powerCut();
    EXPECT_EQ(files.content("log"), "old");
  }
}

TEST_F(FilesPowerCutTest, LinkOrCopyWithTheFolderSyncLeavesTheOldOrTheWholeSourceAtEveryCut) {
  for (bool links : {true, false}) {
    SCOPED_TRACE(links ? "a hard link" : "a copy where links fail");
    cutPowerAtEveryStep(
        files,
        [&] {
          startWith("log", "QSO lines");
          files.addFile("backup", "older");
          files.setLinksSupported(links);
        },
        [] {
          EXPECT_EQ(linkOrCopy("log", "backup"), 0);
          EXPECT_EQ(syncFolderOf("backup"), 0);
        },
        [&](const CutPoint& cut) {
          expectOldOrNew(cut, "backup", "older", "QSO lines");
          EXPECT_EQ(files.content("log"), "QSO lines") << cut.text();
        });
  }
}

TEST_F(FilesPowerCutTest, TheHelpersReadAndNameThroughTheInstalledFileSystem) {
  startWith("Texts.lst", "F1: CQ\r\nF2: 5NN\n");
  files.addFolder("sub");
  std::vector<std::string> lines;
  bool opened = true;
  EXPECT_EQ(readLines("Texts.lst", lines, &opened), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"F1: CQ", "F2: 5NN"}));
  EXPECT_EQ(readLines("sub", lines, &opened), EISDIR);
  EXPECT_FALSE(opened) << "a folder is refused at the open";
  EXPECT_TRUE(fileExists("sub"));
  EXPECT_FALSE(fileExists("missing"));
  EXPECT_EQ(linkOrCopy("sub", "copy"), EISDIR);
  EXPECT_EQ(renameFile("Texts.lst", "Old.lst"), 0);
  EXPECT_EQ(removeFile("Old.lst"), 0);
  EXPECT_FALSE(fileExists("Old.lst"));
}

TEST_F(FilesPowerCutTest, AReplacedFileSurvivesInTheFolderThatHoldsIt) {
  for (const char* path : {"settings", "sub/settings", "./sub/settings", "sub//settings"}) {
    startWith("settings", "old");
    files.addFolder("sub");
    ASSERT_EQ(replaceFile(path, "new"), 0) << path;
    EXPECT_EQ(files.survivingContent(path), "new") << path;
  }
}

}  // namespace
}  // namespace kori::platform
