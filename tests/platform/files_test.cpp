// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace kori::platform {
namespace {

class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zt-kori-files-XXXXXX";
    folder = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string path(const std::string& name) const { return folder + "/" + name; }
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path(name), std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::string content;
    EXPECT_EQ(readWholeFile(path(name), content), 0);
    return content;
  }

  std::string folder;
};

TEST_F(FilesTest, LinesEndInCrLfOrLfOrALoneCrAndALastLineNeedsNoEnd) {
  write("mixed", "one\r\ntwo\n\r\nthree\rstill\nlast");
  std::vector<std::string> lines;
  ASSERT_EQ(readLines(path("mixed"), lines), 0);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "three", "still", "last"}));
}

TEST_F(FilesTest, ReadingAMissingFileOrAFolderGivesItsErrorNumber) {
  std::vector<std::string> lines;
  EXPECT_EQ(readLines(path("missing"), lines), ENOENT);
  EXPECT_EQ(readLines(folder, lines), EISDIR);
}

TEST_F(FilesTest, ReplaceFileLeavesNoTemporaryBehind) {
  write("settings", "old");
  ASSERT_EQ(replaceFile(path("settings"), "new\r\n"), 0);
  EXPECT_EQ(read("settings"), "new\r\n");
  EXPECT_FALSE(fileExists(temporaryNameFor(path("settings"))));
}

TEST_F(FilesTest, ReplaceFileIntoAMissingFolderKeepsNothingHalfWritten) {
  EXPECT_EQ(replaceFile(path("nowhere/settings"), "new"), ENOENT);
}

TEST_F(FilesTest, LinkOrCopyNamesTheSameContentAndRefusesAFolder) {
  write("log", "QSO lines");
  write("backup", "stale");
  ASSERT_EQ(linkOrCopy(path("log"), path("backup")), 0);
  EXPECT_EQ(read("backup"), "QSO lines");
  std::filesystem::create_directory(path("dir"));
  EXPECT_EQ(linkOrCopy(path("dir"), path("backup")), EISDIR);
  EXPECT_EQ(read("backup"), "QSO lines");
}

TEST_F(FilesTest, AnAppendedLineEndsInCrLfAndIsSyncedOnClose) {
  OutputFile file;
  ASSERT_EQ(file.open(path("log"), true), 0);
  file.writeLine("first");
  ASSERT_EQ(file.syncAndClose(), 0);
  ASSERT_EQ(file.open(path("log"), false), 0);
  file.writeLine("second");
  ASSERT_EQ(file.syncAndClose(), 0);
  EXPECT_EQ(read("log"), "first\r\nsecond\r\n");
}

TEST_F(FilesTest, MakeOwnerWritableClearsAReadOnlyFile) {
  write("ini", "x");
  ASSERT_EQ(::chmod(path("ini").c_str(), 0444), 0);
  ASSERT_EQ(makeOwnerWritable(path("ini")), 0);
  struct stat info {};
  ASSERT_EQ(::stat(path("ini").c_str(), &info), 0);
  EXPECT_TRUE(info.st_mode & S_IWUSR);
}

}  // namespace
}  // namespace kori::platform
