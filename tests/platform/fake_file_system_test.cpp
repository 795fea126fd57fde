// SPDX-License-Identifier: GPL-3.0-or-later
// The fake file system that the power-cut tests stand on: what it keeps of
// bytes and names across a cut, and the faults it injects.
#include "platform/fake/fake_file_system.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kori::platform {
namespace {

using Mode = FileSystem::OpenMode;
using Operation = FakeFileSystem::Operation;

const std::optional<std::string> kMissing;

int openFile(FakeFileSystem& files, const std::string& path, Mode mode) {
  int handle = -1;
  EXPECT_EQ(files.open(path, mode, handle), 0) << path;
  return handle;
}

int writeText(FakeFileSystem& files, int handle, std::string_view text) {
  std::size_t written = 0;
  return files.write(handle, text, written);
}

// Opens path in mode, writes text, fdatasyncs when asked and closes.
void writeFile(FakeFileSystem& files, const std::string& path, std::string_view text, bool sync,
               Mode mode = Mode::CreateTruncate) {
  int handle = openFile(files, path, mode);
  EXPECT_EQ(writeText(files, handle, text), 0);
  if (sync) {
    EXPECT_EQ(files.syncData(handle), 0);
  }
  EXPECT_EQ(files.close(handle), 0);
}

void append(FakeFileSystem& files, const std::string& path, std::string_view text, bool sync) {
  writeFile(files, path, text, sync, Mode::Append);
}

class FakeFileSystemTest : public ::testing::Test {
 protected:
  FakeFileSystem files;
};

// Each case starts from a durable file "a" holding "old" and a folder "sub".
struct SurvivalCase {
  const char* what;
  std::function<void(FakeFileSystem&)> steps;
  struct Name {
    const char* path;
    std::optional<std::string> now, afterCut;
  };
  std::vector<Name> names;
};

TEST_F(FakeFileSystemTest, APowerCutKeepsOnlySyncedBytesAndSyncedNames) {
  using F = FakeFileSystem;
  const SurvivalCase cases[] = {
      {"a new file never synced",
       [](F& f) { writeFile(f, "b", "new", false); },
       {{"b", "new", kMissing}}},
      {"a new file with its bytes synced but not its folder",
       [](F& f) { writeFile(f, "b", "new", true); },
       {{"b", "new", kMissing}}},
      {"a new file with its folder synced but not its bytes",
       [](F& f) {
         writeFile(f, "b", "new", false);
         EXPECT_EQ(f.syncFolder("."), 0);
       },
       {{"b", "new", ""}}},
      {"a new file with bytes and folder synced",
       [](F& f) {
         writeFile(f, "b", "new", true);
         EXPECT_EQ(f.syncFolder("."), 0);
       },
       {{"b", "new", "new"}}},
      {"an unsynced append", [](F& f) { append(f, "a", "+", false); }, {{"a", "old+", "old"}}},
      {"a synced append", [](F& f) { append(f, "a", "+", true); }, {{"a", "old+", "old+"}}},
      {"an unsynced truncation", [](F& f) { writeFile(f, "a", "x", false); }, {{"a", "x", "old"}}},
      {"a rename over a name, its folder not synced",
       [](F& f) {
         writeFile(f, "t", "new", true);
         EXPECT_EQ(f.rename("t", "a"), 0);
       },
       {{"a", "new", "old"}, {"t", kMissing, kMissing}}},
      {"a rename over a name, its folder synced",
       [](F& f) {
         writeFile(f, "t", "new", true);
         EXPECT_EQ(f.rename("t", "a"), 0);
         EXPECT_EQ(f.syncFolder("."), 0);
       },
       {{"a", "new", "new"}, {"t", kMissing, kMissing}}},
      {"an unsynced unlink", [](F& f) { EXPECT_EQ(f.unlink("a"), 0); }, {{"a", kMissing, "old"}}},
      {"an unsynced link", [](F& f) { EXPECT_EQ(f.link("a", "b"), 0); }, {{"b", "old", kMissing}}},
      {"bytes synced through a synced link",
       [](F& f) {
         EXPECT_EQ(f.link("a", "b"), 0);
         EXPECT_EQ(f.syncFolder("."), 0);
         append(f, "b", "+", true);
       },
       {{"a", "old+", "old+"}, {"b", "old+", "old+"}}},
      {"a new file in a subfolder when only the outer folder is synced",
       [](F& f) {
         writeFile(f, "sub/b", "new", true);
         EXPECT_EQ(f.syncFolder("."), 0);
       },
       {{"sub/b", "new", kMissing}}},
      {"a new file in a synced subfolder",
       [](F& f) {
         writeFile(f, "sub/b", "new", true);
         EXPECT_EQ(f.syncFolder("sub"), 0);
       },
       {{"sub/b", "new", "new"}}},
  };
  for (const SurvivalCase& test : cases) {
    SCOPED_TRACE(test.what);
    files = FakeFileSystem();
    files.addFile("a", "old");
    files.addFolder("sub");
    test.steps(files);
    for (const SurvivalCase::Name& name : test.names) {
      EXPECT_EQ(files.content(name.path), name.now) << name.path << " before the cut";
      EXPECT_EQ(files.survivingContent(name.path), name.afterCut) << name.path;
    }
    files.powerCut();
    for (const SurvivalCase::Name& name : test.names)
      EXPECT_EQ(files.content(name.path), name.afterCut) << name.path << " after the cut";
  }
}

TEST_F(FakeFileSystemTest, NameChangesWrittenBackOnTheirOwnSurviveButNeverUnsyncedBytes) {
  files.addFile("a", "old");
  writeFile(files, "t", "new", false);   // change 0: t created, its bytes never synced
  ASSERT_EQ(files.rename("t", "a"), 0);  // change 1
  ASSERT_EQ(files.link("a", "b"), 0);    // change 2
  ASSERT_EQ(files.unsyncedChanges(), 3u);
  files.powerCut(0b110);
  EXPECT_EQ(files.content("a"), "") << "the rename survived, the bytes it named did not";
  EXPECT_EQ(files.content("b"), "");
  EXPECT_EQ(files.content("t"), kMissing);
  EXPECT_EQ(files.unsyncedChangesAtLastCut(), 3u);
  EXPECT_EQ(files.unsyncedChanges(), 0u);
}

TEST_F(FakeFileSystemTest, AFolderSyncSettlesItsOwnNameChangesOnly) {
  files.addFolder("sub");
  writeFile(files, "x", "1", true);
  writeFile(files, "sub/y", "2", true);
  ASSERT_EQ(files.unsyncedChanges(), 2u);
  ASSERT_EQ(files.syncFolder("sub"), 0);
  EXPECT_EQ(files.unsyncedChanges(), 1u);
  files.powerCut(0b1);  // the one still waiting: x
  EXPECT_EQ(files.content("x"), "1");
  EXPECT_EQ(files.content("sub/y"), "2");
}

TEST_F(FakeFileSystemTest, ACutStopsTheProgramAtTheOperationAfterTheCountedOnes) {
  files.addFile("a", "old");
  files.cutPowerAfter(2);
  int handle = openFile(files, "a", Mode::Append);  // 1
  EXPECT_EQ(writeText(files, handle, "+"), 0);      // 2
  EXPECT_EQ(files.close(handle), 0) << "close is not counted, never cut";
  EXPECT_THROW(files.rename("a", "b"), PowerCut);  // 3: the cut
  EXPECT_EQ(files.content("a"), "old");
  EXPECT_EQ(files.content("b"), kMissing);
  EXPECT_EQ(files.operationCount(), 2u);
  EXPECT_EQ(files.rename("a", "b"), 0) << "one cut only";
}

TEST_F(FakeFileSystemTest, HandlesFromBeforeACutAreStale) {
  files.addFile("a", "old");
  int handle = openFile(files, "a", Mode::Append);
  files.powerCut();
  EXPECT_EQ(writeText(files, handle, "+"), EBADF);
  EXPECT_EQ(files.syncData(handle), EBADF);
  EXPECT_EQ(files.close(handle), EBADF);
  int fresh = openFile(files, "a", Mode::Read);
  EXPECT_NE(fresh, handle) << "a handle number is never given twice";
}

TEST_F(FakeFileSystemTest, AnInjectedErrorFailsTheNthOperationOfItsKindAndChangesNothing) {
  files.addFile("a", "old");
  files.failOperation(Operation::Write, 2, ENOSPC);
  files.failOperation(Operation::SyncData, 1, EIO);
  files.failOperation(Operation::Rename, 1, EIO);
  int handle = openFile(files, "a", Mode::Append);
  EXPECT_EQ(writeText(files, handle, "1"), 0);
  EXPECT_EQ(writeText(files, handle, "2"), ENOSPC);
  EXPECT_EQ(writeText(files, handle, "3"), 0);
  EXPECT_EQ(files.syncData(handle), EIO);
  EXPECT_EQ(files.survivingContent("a"), "old") << "the failed sync made nothing durable";
  EXPECT_EQ(files.syncData(handle), 0);
  EXPECT_EQ(files.survivingContent("a"), "old13");
  EXPECT_EQ(files.close(handle), 0);
  EXPECT_EQ(files.rename("a", "b"), EIO);
  EXPECT_EQ(files.content("a"), "old13");
  EXPECT_EQ(files.content("b"), kMissing);
}

TEST_F(FakeFileSystemTest, ErrorsAreThoseOfLinux) {
  files.addFile("a", "old");
  files.addFile("locked", "x", false);
  files.addFolder("sub");
  int handle = -1;
  std::size_t count = 0;
  char buffer[8];
  PathKind kind = PathKind::File;
  struct Case {
    const char* call;
    std::function<int()> run;
    int error;
  };
  const Case cases[] = {
      {"open a missing file", [&] { return files.open("none", Mode::Read, handle); }, ENOENT},
      {"create in a missing folder",
       [&] { return files.open("none/a", Mode::CreateTruncate, handle); }, ENOENT},
      {"open through a file", [&] { return files.open("a/b", Mode::Read, handle); }, ENOTDIR},
      {"write into a folder", [&] { return files.open("sub", Mode::Append, handle); }, EISDIR},
      {"write a read-only file", [&] { return files.open("locked", Mode::Append, handle); },
       EACCES},
      {"read a folder",
       [&] {
         EXPECT_EQ(files.open("sub", Mode::Read, handle), 0) << "a folder opens for reading";
         return files.read(handle, buffer, sizeof buffer, count);
       },
       EISDIR},
      {"rename a missing file", [&] { return files.rename("none", "b"); }, ENOENT},
      {"rename a file over a folder", [&] { return files.rename("a", "sub"); }, EISDIR},
      {"link over an existing name", [&] { return files.link("a", "locked"); }, EEXIST},
      {"link a folder", [&] { return files.link("sub", "b"); }, EPERM},
      {"unlink a folder", [&] { return files.unlink("sub"); }, EISDIR},
      {"unlink a missing file", [&] { return files.unlink("none"); }, ENOENT},
      {"stat a missing file", [&] { return files.stat("none", kind); }, ENOENT},
      {"sync a file as a folder", [&] { return files.syncFolder("a"); }, ENOTDIR},
  };
  for (const Case& test : cases) EXPECT_EQ(test.run(), test.error) << test.call;

  ASSERT_EQ(files.stat("sub", kind), 0);
  EXPECT_EQ(kind, PathKind::Folder);
  ASSERT_EQ(files.stat("./a", kind), 0);
  EXPECT_EQ(kind, PathKind::File);
  EXPECT_EQ(files.makeOwnerWritable("locked"), 0);
  EXPECT_TRUE(files.isOwnerWritable("locked"));
  files.setLinksSupported(false);
  EXPECT_EQ(files.link("a", "b"), EPERM);
}

TEST_F(FakeFileSystemTest, ARenameOverANameShowsTheNewFileAtOnceAndAppendsGoToTheEnd) {
  files.addFile("a", "old");
  writeFile(files, "t", "new", true);
  int reader = openFile(files, "a", Mode::Read);
  ASSERT_EQ(files.rename("t", "a"), 0);
  EXPECT_EQ(files.content("a"), "new");
  char buffer[8];
  std::size_t count = 0;
  ASSERT_EQ(files.read(reader, buffer, sizeof buffer, count), 0);
  EXPECT_EQ(std::string(buffer, count), "old") << "an open handle keeps the replaced file";
  int appender = openFile(files, "a", Mode::Append);
  int second = openFile(files, "a", Mode::Append);
  EXPECT_EQ(writeText(files, appender, "1"), 0);
  EXPECT_EQ(writeText(files, second, "2"), 0);
  EXPECT_EQ(files.content("a"), "new12");
}

}  // namespace
}  // namespace kori::platform
