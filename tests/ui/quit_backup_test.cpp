// SPDX-License-Identifier: GPL-3.0-or-later
// A Cabrillo file completed by hand survives the next quit as its .bak.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ui/quit_fixture.h"

namespace kori::ui {
namespace {

using QuitBackupTest = QuitAfterOneQsoTest;

TEST_F(QuitBackupTest, AnEditedCabrilloFileIsKeptAndAnUnchangedOneIsNot) {
  ASSERT_EQ(quit().report, "");
  // A second quit of the same log writes the same files: nothing to keep.
  ASSERT_EQ(quit().report, "");
  EXPECT_FALSE(std::filesystem::exists("XX1AA.cbr.bak"));
  EXPECT_FALSE(std::filesystem::exists("XX1AA.adi.bak"));

  std::string edited = readFile("XX1AA.cbr");
  edited.insert(edited.find("QSO: "), "SOAPBOX: completed by hand\r\n");
  writeFile("XX1AA.cbr", edited);
  base::ProgramExit exit = quit();
  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(exit.report, "zt-kori: kept the old XX1AA.cbr as XX1AA.cbr.bak");
  EXPECT_EQ(readFile("XX1AA.cbr.bak"), edited);
  EXPECT_EQ(readFile("XX1AA.cbr").find("SOAPBOX"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists("XX1AA.adi.bak"));
}

}  // namespace
}  // namespace kori::ui
