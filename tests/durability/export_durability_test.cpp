// SPDX-License-Identifier: GPL-3.0-or-later
// A Cabrillo file completed by hand is never lost to an export: at every
// power cut it is still the file, or its .bak.
#include <gtest/gtest.h>

#include <cerrno>
#include <optional>
#include <string>

#include "durability/durability_fixture.h"
#include "log/log_export.h"

namespace kori::log {
namespace {

using platform::CutPoint;
using platform::FakeFileSystem;

constexpr const char* kLog =
    "<START-OF-HEAD>\r\n"
    "Contest: \"ZT-ZUL\" VELDRA KORICONTEST\r\n"
    "Station: QQ9XYZ\r\n"
    "<END-OF-HEAD>\r\n"
    "<START-OF-LOG>\r\n"
    "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3\r\n"
    "<END-OF-LOG>\r\n"
    "FINAL SCORE:          1   *   1  =  1 Total points\r\n";

constexpr const char* kEdited = "START-OF-LOG: 3.0\r\nSOAPBOX: by hand\r\nEND-OF-LOG:\r\n";

class ExportDurabilityTest : public testing::DurabilityTest {
 protected:
  void prepare() {
    freshFiles();
    files.addFile("QQ9XYZ.log", kLog);
    files.addFile("QQ9XYZ.cbr", kEdited);
  }
};

TEST_F(ExportDurabilityTest, AnEditedFileSurvivesEveryPowerCut) {
  prepare();
  const std::string fresh =
      buildExports("QQ9XYZ.log", {.cabrillo = true, .adif = false}).files.front().text;
  platform::cutPowerAtEveryStep(
      files, [&] { prepare(); },
      [] { writeExports("QQ9XYZ.log", {.cabrillo = true, .adif = false}); },
      [&](const CutPoint& cut) {
        std::optional<std::string> cabrillo = files.content("QQ9XYZ.cbr");
        std::optional<std::string> kept = files.content("QQ9XYZ.cbr.bak");
        EXPECT_TRUE(cabrillo == kEdited || cabrillo == fresh) << cut.text();
        EXPECT_TRUE(cabrillo == kEdited || kept == kEdited) << cut.text();
        if (cut.finished) {
          EXPECT_EQ(cabrillo, fresh) << cut.text();
          EXPECT_EQ(kept, kEdited) << cut.text();
        }
      });
}

TEST_F(ExportDurabilityTest, ABackupThatCannotBeMadeLeavesTheEditedFile) {
  struct Case {
    std::string name;
    FakeFileSystem::Operation failing;
    int error;
    bool backupNamed;  // the .bak may already have its name
  };
  const Case cases[] = {
      {"the copy's write", FakeFileSystem::Operation::Write, ENOSPC, false},
      {"the copy's sync", FakeFileSystem::Operation::SyncData, EIO, false},
      {"the copy's rename", FakeFileSystem::Operation::Rename, EIO, false},
      {"the folder's sync", FakeFileSystem::Operation::SyncFolder, EIO, true},
  };
  for (const Case& c : cases) {
    prepare();
    files.setLinksSupported(false);  // a FAT stick: the backup is a copy
    files.failOperation(c.failing, 1, c.error);
    ExportRun run = writeExports("QQ9XYZ.log", {.cabrillo = true, .adif = false});
    ASSERT_EQ(run.errors.size(), 1u) << c.name;
    EXPECT_TRUE(run.errors[0].starts_with("cannot keep the old QQ9XYZ.cbr as QQ9XYZ.cbr.bak: "))
        << c.name << ": " << run.errors[0];
    EXPECT_EQ(files.content("QQ9XYZ.cbr"), kEdited) << c.name;
    if (!c.backupNamed) {
      EXPECT_EQ(files.content("QQ9XYZ.cbr.bak"), std::nullopt) << c.name;
    }
  }
}

}  // namespace
}  // namespace kori::log
