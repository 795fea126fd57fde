// SPDX-License-Identifier: GPL-3.0-or-later
// Quitting with a settings file that cannot be written: the score table and
// the exports are written all the same, and the failure is told.
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "contest/config_file.h"
#include "ui/quit_fixture.h"

namespace kori::ui {
namespace {

using QuitOrderTest = QuitAfterOneQsoTest;

TEST_F(QuitOrderTest, ASettingsFolderCostsOnlyTheSettings) {
  std::filesystem::create_directory(contest::kConfigFileName);

  base::ProgramExit exit = quit();

  EXPECT_EQ(exit.code, EISDIR);
  EXPECT_EQ(exit.report, "zt-kori: ZT_KORI.ini is a folder, not a plain file");
  EXPECT_EQ(linesOf("XX1AA.log").back(), "<ENF-OF-FILE>");
  EXPECT_TRUE(std::filesystem::exists("XX1AA.cbr"));
  EXPECT_TRUE(std::filesystem::exists("XX1AA.adi"));
  EXPECT_TRUE(std::filesystem::is_directory(contest::kConfigFileName));
}

TEST_F(QuitOrderTest, BothFailuresAreToldOneALine) {
  std::filesystem::create_directory(contest::kConfigFileName);
  std::filesystem::create_directory("XX1AA.cbr");

  base::ProgramExit exit = quit();

  EXPECT_EQ(exit.code, EISDIR);
  EXPECT_EQ(exit.report,
            "zt-kori: XX1AA.cbr is a folder, not a plain file\n"
            "zt-kori: ZT_KORI.ini is a folder, not a plain file");
  EXPECT_EQ(linesOf("XX1AA.log").back(), "<ENF-OF-FILE>");
  EXPECT_TRUE(std::filesystem::exists("XX1AA.adi"));
}

TEST_F(QuitOrderTest, AReadOnlySettingsFileIsRewritten) {
  writeFile(contest::kConfigFileName, "XX1AA\r\n3\r\n40\r\n2040\r\n");
  ::chmod(contest::kConfigFileName, 0444);

  base::ProgramExit exit = quit();

  EXPECT_EQ(exit.code, 0) << exit.report;
  EXPECT_EQ(readFile(contest::kConfigFileName), "XX1AA\r\n1\r\n30\r\n5030\r\n");
  EXPECT_EQ(linesOf("XX1AA.log").back(), "<ENF-OF-FILE>");
}

}  // namespace
}  // namespace kori::ui
