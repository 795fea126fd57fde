// SPDX-License-Identifier: GPL-3.0-or-later
// Copying into a name that is still free, on the fake file system: a copy
// that returns 0 survives a power cut, one that fails leaves no part behind,
// and a taken name is never written.
#include "platform/file_copy.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "platform/fake/fake_file_system.h"
#include "platform/file_system.h"

namespace kori::platform {
namespace {

using Operation = FakeFileSystem::Operation;

const std::string kShipped = "QQ  Veldra Land\r\nQQ0-9\r\n";

class FileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    files.addFolder("data");
    files.addFolder("contest");
    files.addFile("data/DXCC.lst", kShipped);
    installFileSystem(&files);
  }
  void TearDown() override { installFileSystem(nullptr); }

  FakeFileSystem files;
};

TEST_F(FileCopyTest, ACopySurvivesAPowerCut) {
  ASSERT_EQ(copyToNewFile("data/DXCC.lst", "contest/DXCC.lst"), 0);
  files.powerCut();
  EXPECT_EQ(files.content("contest/DXCC.lst"), kShipped);
  EXPECT_EQ(files.permissions("contest/DXCC.lst"), 0644u);
}

TEST_F(FileCopyTest, AFailedCopyLeavesNothingBehind) {
  struct Case {
    const char* name;
    Operation operation;
    int error;
  } cases[] = {
      {"read", Operation::Read, EIO},      {"open", Operation::Open, EACCES},
      {"write", Operation::Write, ENOSPC}, {"data sync", Operation::SyncData, EIO},
      {"close", Operation::Close, EIO},    {"folder sync", Operation::SyncFolder, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files.unlink("contest/DXCC.lst");
    files.failOperation(c.operation, 1, c.error);
    EXPECT_EQ(copyToNewFile("data/DXCC.lst", "contest/DXCC.lst"), c.error);
    EXPECT_EQ(files.content("contest/DXCC.lst"), std::nullopt);
    EXPECT_EQ(files.content("data/DXCC.lst"), kShipped);
  }
  // A disk that fills half way: the short write is not kept either.
  files.setSpaceLeft(5);
  EXPECT_EQ(copyToNewFile("data/DXCC.lst", "contest/DXCC.lst"), ENOSPC);
  EXPECT_EQ(files.content("contest/DXCC.lst"), std::nullopt);
}

TEST_F(FileCopyTest, ATakenNameIsNeverWritten) {
  struct Case {
    const char* name;
    void (*plant)(FakeFileSystem& files);
    const char* taken;
  } cases[] = {
      {"same name", [](FakeFileSystem& f) { f.addFile("contest/DXCC.lst", "mine"); }, "DXCC.lst"},
      {"other case", [](FakeFileSystem& f) { f.addFile("contest/dxcc.LST", "mine"); }, "dxcc.LST"},
      {"link", [](FakeFileSystem& f) { f.addLink("contest/DXCC.lst", "/data/mine"); }, ""},
      {"folder", [](FakeFileSystem& f) { f.addFolder("contest/DXCC.lst"); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    files = FakeFileSystem();
    files.addFolder("data");
    files.addFolder("contest");
    files.addFile("data/DXCC.lst", kShipped);
    c.plant(files);
    EXPECT_EQ(copyToNewFile("data/DXCC.lst", "contest/DXCC.lst"), EEXIST);
    if (*c.taken) {
      EXPECT_EQ(files.content(std::string("contest/") + c.taken), "mine");
    }
    EXPECT_EQ(files.content("data/mine"), std::nullopt) << "written through the link";
  }
}

}  // namespace
}  // namespace kori::platform
