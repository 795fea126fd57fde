// SPDX-License-Identifier: GPL-3.0-or-later
// The file helpers on real files in a temporary folder: the Linux calls
// behind planted links, FIFOs, names in another case and the cut-back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "platform/files.h"
#include "platform/linux/files/linux_file_system.h"
#include "platform/real_folder_fixture.h"

namespace kori::platform {
namespace {

namespace fs = std::filesystem;

using LinuxHostileFilesTest = RealFolderTest;

TEST_F(LinuxHostileFilesTest, APlantedLinkUnderATemporaryNameIsReplacedNotWrittenThrough) {
  write("outside/victim", "untouched");
  write("Texts.lst", "old");
  fs::create_symlink(path("outside/victim"), path("Texts.lst.tmp"));
  ASSERT_EQ(replaceFile(path("Texts.lst"), "new"), 0);
  EXPECT_EQ(read("outside/victim"), "untouched");
  EXPECT_EQ(read("Texts.lst"), "new");
  EXPECT_FALSE(fs::is_symlink(path("Texts.lst")));

  int handle = -1;
  fs::create_symlink(path("outside/none"), path("planted"));
  EXPECT_EQ(linuxFileSystem().open(path("planted"), FileSystem::OpenMode::CreateNew, handle),
            EEXIST);
  EXPECT_FALSE(fs::exists(path("outside/none")));
}

TEST_F(LinuxHostileFilesTest, AFinalLinkToOnesOwnFileIsRewrittenThereWithItsPermissionBits) {
  write("outside/settings", "old");
  ::chmod(path("outside/settings").c_str(), 0600);
  fs::create_symlink("outside/settings", path("ZT_KORI.ini"));
  ASSERT_EQ(replaceFile(path("ZT_KORI.ini"), "new"), 0);
  EXPECT_TRUE(fs::is_symlink(path("ZT_KORI.ini")));
  EXPECT_EQ(read("outside/settings"), "new");
  EXPECT_EQ(permissions("outside/settings"), 0600u);

  fs::remove(path("ZT_KORI.ini"));
  fs::create_symlink("outside", path("ZT_KORI.ini"));
  EXPECT_EQ(replaceFile(path("ZT_KORI.ini"), "new"), ELOOP);
  EXPECT_TRUE(fs::is_symlink(path("ZT_KORI.ini")));

  write("plain", "old");
  ::chmod(path("plain").c_str(), 0640);
  ASSERT_EQ(replaceFile(path("plain"), "new"), 0);
  EXPECT_EQ(permissions("plain"), 0640u);
}

TEST_F(LinuxHostileFilesTest, MakingAFileWritableLeavesALinksTargetAlone) {
  write("outside/locked", "x");
  ::chmod(path("outside/locked").c_str(), 0444);
  fs::create_symlink(path("outside/locked"), path("ZT_KORI.ini"));
  EXPECT_EQ(makeOwnerWritable(path("ZT_KORI.ini")), ELOOP);
  EXPECT_EQ(permissions("outside/locked"), 0444u);
  ASSERT_EQ(makeOwnerWritable(path("outside/locked")), 0);
  EXPECT_EQ(permissions("outside/locked"), 0644u);
}

TEST_F(LinuxHostileFilesTest, AFifoIsRefusedAtOnceAndAnOversizedFileToo) {
  ASSERT_EQ(::mkfifo(path("DXCC.lst").c_str(), 0644), 0);
  write("Texts.lst", std::string(5000, 'x'));
  std::vector<std::string> lines;
  bool opened = true;
  EXPECT_EQ(readLines(path("DXCC.lst"), lines, &opened), EINVAL);
  EXPECT_FALSE(opened);
  EXPECT_EQ(readLines(path("Texts.lst"), lines, &opened, 4096), EFBIG);
  EXPECT_FALSE(opened);
  EXPECT_EQ(makeOwnerWritable(path("DXCC.lst")), EINVAL);
}

TEST_F(LinuxHostileFilesTest, UpperCaseNamesAreFoundInTheFolderListing) {
  write("TEXTS.LST", "F1: CQ\r\n");
  EXPECT_EQ(resolveName(path("Texts.lst")), path("TEXTS.LST"));
  std::vector<std::string> lines;
  ASSERT_EQ(readLines(path("Texts.lst"), lines), 0);
  EXPECT_EQ(lines, std::vector<std::string>{"F1: CQ"});
  ASSERT_EQ(replaceFile(path("Texts.lst"), "new"), 0);
  EXPECT_EQ(read("TEXTS.LST"), "new");
  EXPECT_FALSE(fs::exists(path("Texts.lst")));
}

TEST_F(LinuxHostileFilesTest, ABackupOfALinkedLogIsTheFileNotASecondLink) {
  write("outside/log", "the log");
  fs::create_symlink(path("outside/log"), path("QQ3ABC.log"));
  // The start takes the rewrite's target before the backup is made, as here.
  RewriteTarget target;
  ASSERT_EQ(findRewriteTarget(path("QQ3ABC.log"), target), 0);
  EXPECT_EQ(target.path, path("outside/log"));
  ASSERT_EQ(linkOrCopy(path("QQ3ABC.log"), path("QQ3ABC.bak")), 0);
  EXPECT_FALSE(fs::is_symlink(path("QQ3ABC.bak")));
  EXPECT_EQ(read("QQ3ABC.bak"), "the log");
  // Until the rewrite is renamed into place the backup is the same file.
  EXPECT_EQ(replaceFile(path("QQ3ABC.log"), "rewritten"), ELOOP);
  EXPECT_EQ(read("outside/log"), "the log");
}

TEST_F(LinuxHostileFilesTest, AnAppendCutsItselfBackWhenTheFileCannotGrow) {
  write("log", "line 1\r\n");
  // The file may grow by five bytes only: the line's write stops half done.
  struct rlimit saved {};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  struct rlimit limit = saved;
  limit.rlim_cur = 8 + 5;
  auto previousHandler = ::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
  OutputFile file;
  int opened = file.open(path("log"), false);
  int written = file.writeLine("line 2");
  int closed = file.syncAndClose();
  ::setrlimit(RLIMIT_FSIZE, &saved);
  ::signal(SIGXFSZ, previousHandler);

  EXPECT_EQ(opened, 0);
  EXPECT_EQ(written, EFBIG);
  EXPECT_EQ(closed, EFBIG);
  EXPECT_EQ(read("log"), "line 1\r\n");
}

}  // namespace
}  // namespace kori::platform
