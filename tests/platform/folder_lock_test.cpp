// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux folder lock: one holder at a time, never through a link, never
// held up by a FIFO planted under its name.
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

TEST_F(FolderLockTest, TheSecondHolderIsRefusedAndTheFileStays) {
  // flock belongs to the open file: a second open in this process is a
  // second holder, as another program would be.
  EXPECT_EQ(holdFolderLock(path("ZT_KORI.lock")), 0);
  EXPECT_EQ(holdFolderLock(path("ZT_KORI.lock")), EWOULDBLOCK);
  EXPECT_TRUE(std::filesystem::is_regular_file(path("ZT_KORI.lock")));
  EXPECT_EQ(holdFolderLock(path("other.lock")), 0) << "another folder's lock is free";
}

TEST_F(FolderLockTest, AReadOnlyLockFileLeftBehindIsTakenAgain) {
  {
    std::FILE* left = std::fopen(path("ZT_KORI.lock").c_str(), "w");
    ASSERT_NE(left, nullptr);
    std::fclose(left);
  }
  ::chmod(path("ZT_KORI.lock").c_str(), 0444);
  EXPECT_EQ(holdFolderLock(path("ZT_KORI.lock")), 0);
}

TEST_F(FolderLockTest, WhatIsNoRegularFileIsRefused) {
  std::filesystem::create_symlink(path("target"), path("link.lock"));
  EXPECT_EQ(holdFolderLock(path("link.lock")), ELOOP);
  EXPECT_FALSE(std::filesystem::exists(path("target"))) << "nothing created through the link";

  ASSERT_EQ(::mkfifo(path("fifo.lock").c_str(), 0600), 0);
  EXPECT_EQ(holdFolderLock(path("fifo.lock")), EINVAL);  // and returns at once

  std::filesystem::create_directory(path("folder.lock"));
  EXPECT_NE(holdFolderLock(path("folder.lock")), 0);
}

}  // namespace
}  // namespace kori::platform
