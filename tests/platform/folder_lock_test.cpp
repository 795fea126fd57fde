// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux folder lock: one holder of a folder at a time, whatever is done
// to the files inside it; never a link under the lock's name; and the lock
// file where a folder cannot be locked, never held up by a FIFO.
#include "platform/linux/process/folder_lock.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace kori::platform {
namespace {

class FolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zt-kori-lock-XXXXXX";
    folder = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder); }
  std::string path(const std::string& name) const { return folder + "/" + name; }

  std::string folder;
};

TEST_F(FolderLockTest, TheFolderItselfIsLockedSoNoFileInsideCanLoseTheLock) {
  // flock belongs to the open file: a second open in this process is a
  // second holder, as another program would be.
  EXPECT_EQ(holdFolderLock(path("ZT_KORI.lock")), 0);
  EXPECT_EQ(holdFolderLock(path("ZT_KORI.lock")), EWOULDBLOCK);
  // What another program, or the operator, does to the names inside.
  std::filesystem::remove(path("ZT_KORI.lock"));
  std::filesystem::create_directory(path("ZT_KORI.lock"));
  std::filesystem::rename(path("ZT_KORI.lock"), path("moved"));
  EXPECT_EQ(holdFolderLock(path("ZT_KORI.lock")), EWOULDBLOCK);

  std::filesystem::create_directory(path("other"));
  EXPECT_EQ(holdFolderLock(path("other/ZT_KORI.lock")), 0) << "another folder's lock is free";
}

TEST_F(FolderLockTest, ALinkUnderTheLocksNameIsRefusedAndNothingIsLocked) {
  std::filesystem::create_symlink(path("target"), path("ZT_KORI.lock"));
  EXPECT_EQ(holdFolderLock(path("ZT_KORI.lock")), ELOOP);
  EXPECT_FALSE(std::filesystem::exists(path("target"))) << "nothing created through the link";
  std::filesystem::remove(path("ZT_KORI.lock"));
  EXPECT_EQ(holdFolderLock(path("ZT_KORI.lock")), 0) << "the refusal held no lock";
}

TEST_F(FolderLockTest, WhatIsUnderTheLocksNameNeverHoldsTheStart) {
  // A FIFO or a folder under the name, or a read-only file left behind: the
  // folder is locked all the same.
  std::filesystem::create_directory(path("fifo"));
  ASSERT_EQ(::mkfifo(path("fifo/ZT_KORI.lock").c_str(), 0600), 0);
  EXPECT_EQ(holdFolderLock(path("fifo/ZT_KORI.lock")), 0);
  std::filesystem::create_directories(path("folder/ZT_KORI.lock"));
  EXPECT_EQ(holdFolderLock(path("folder/ZT_KORI.lock")), 0);
}

TEST_F(FolderLockTest, TheLockFileIsOneHolderAtATimeAndNoFifo) {
  EXPECT_EQ(holdLockFile(path("ZT_KORI.lock")), 0);
  EXPECT_EQ(holdLockFile(path("ZT_KORI.lock")), EWOULDBLOCK);
  EXPECT_TRUE(std::filesystem::is_regular_file(path("ZT_KORI.lock")));

  {
    std::FILE* left = std::fopen(path("left.lock").c_str(), "w");
    ASSERT_NE(left, nullptr);
    std::fclose(left);
  }
  ::chmod(path("left.lock").c_str(), 0444);
  EXPECT_EQ(holdLockFile(path("left.lock")), 0) << "a read-only lock file left behind";

  std::filesystem::create_symlink(path("target"), path("link.lock"));
  EXPECT_EQ(holdLockFile(path("link.lock")), ELOOP);
  EXPECT_FALSE(std::filesystem::exists(path("target")));
  ASSERT_EQ(::mkfifo(path("fifo.lock").c_str(), 0600), 0);
  EXPECT_EQ(holdLockFile(path("fifo.lock")), EINVAL);  // and returns at once
  std::filesystem::create_directory(path("folder.lock"));
  EXPECT_NE(holdLockFile(path("folder.lock")), 0);
}

}  // namespace
}  // namespace kori::platform
