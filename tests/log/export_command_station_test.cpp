// SPDX-License-Identifier: GPL-3.0-or-later
// zt-kori-export on real files in a folder of their own: the station file
// beside the log, an out-of-order log, '?' QSOs and a hand-edited file.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/export_command.h"
#include "support/program_fixture.h"

namespace kori {
namespace {

constexpr const char* kLog =
    "<START-OF-HEAD>\r\n"
    "Contest: \"ZT-ZUL\" VELDRA KORICONTEST\r\n"
    "Station: QQ9XYZ\r\n"
    "<END-OF-HEAD>\r\n"
    "<START-OF-LOG>\r\n"
    "JAN.14.2024  3.5  CW  18:12  QQ1ZZ          599 018   599 5A    QQ       3\r\n"
    "JAN.14.2024  3.5  CW  18:05  QQ3A?C         599 017   599 023   QQ       3\r\n"
    "<END-OF-LOG>\r\n"
    "FINAL SCORE:          6   *   1  =  6 Total points\r\n";

using ExportCommandStationTest = testing::ProgramTest;

TEST_F(ExportCommandStationTest, ReportsOnItsOutputAndKeepsAnEditedFile) {
  std::filesystem::create_directory("old");
  writeFile("old/QQ9XYZ.log", kLog);
  writeFile("old/Station.lst",
            "\xEF\xBB\xBF# home\nNAME: Ann Operator\nCATEGORY-POWER: LOW\nPOWER: 5W\n");
  const std::string edited = "START-OF-LOG: 3.0\r\nSOAPBOX: written by hand\r\nEND-OF-LOG:\r\n";
  writeFile("old/QQ9XYZ.cbr", edited);

  testing::CommandResult first = testing::runExportCommand(workDir, {"old/QQ9XYZ.log"});
  EXPECT_EQ(first.exitCode, 0) << first.err;
  EXPECT_EQ(first.err, "");
  EXPECT_EQ(first.out,
            "zt-kori-export: wrote old/QQ9XYZ.cbr and old/QQ9XYZ.adi (2 QSOs, claimed score 6)\n"
            "zt-kori-export: old/Station.lst line 4: POWER is not a Cabrillo 3.0 header tag, "
            "left out\n"
            "zt-kori-export: 1 QSO put in time order in the exports\n"
            "zt-kori-export: 1 QSO holds the not-sure mark '?' in the call or received number, "
            "exported as logged: fix them in the log editor\n"
            "zt-kori-export: old/Station.lst could add ADDRESS, EMAIL, LOCATION to the Cabrillo "
            "header\n"
            "zt-kori-export: kept the old old/QQ9XYZ.cbr as old/QQ9XYZ.cbr.bak\n");
  EXPECT_EQ(readFile("old/QQ9XYZ.cbr.bak"), edited);
  std::string cabrillo = readFile("old/QQ9XYZ.cbr");
  EXPECT_NE(cabrillo.find("\r\nNAME: Ann Operator\r\nCATEGORY-POWER: LOW\r\nQSO: "),
            std::string::npos)
      << cabrillo;
  EXPECT_LT(cabrillo.find(" 1805 "), cabrillo.find(" 1812 "));
  EXPECT_NE(readFile("old/QQ9XYZ.adi").find("<CREATED_TIMESTAMP:15>"), std::string::npos);

  // Run again: the files it wrote are the same apart from the ADIF's time.
  testing::CommandResult second = testing::runExportCommand(workDir, {"old/QQ9XYZ.log"});
  EXPECT_EQ(second.exitCode, 0);
  EXPECT_EQ(second.out.find("kept the old"), std::string::npos) << second.out;
  EXPECT_EQ(readFile("old/QQ9XYZ.cbr.bak"), edited);
  EXPECT_FALSE(std::filesystem::exists("old/QQ9XYZ.adi.bak"));
}

TEST_F(ExportCommandStationTest, ToStandardOutputTheReportsGoToStandardError) {
  writeFile("QQ9XYZ.log", kLog);
  testing::CommandResult result =
      testing::runExportCommand(workDir, {"--stdout", "--cabrillo", "QQ9XYZ.log"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_TRUE(result.out.starts_with("START-OF-LOG: 3.0\r\n")) << result.out;
  EXPECT_NE(result.err.find("zt-kori-export: 1 QSO put in time order"), std::string::npos)
      << result.err;
  EXPECT_NE(result.err.find("zt-kori-export: Station.lst could add CATEGORY-POWER"),
            std::string::npos)
      << result.err;
}

TEST_F(ExportCommandStationTest, DoubtfulValuesGoToStandardErrorAndUnwrittenFilesGetNoReports) {
  writeFile("QQ9XYZ.log", kLog);
  writeFile("Station.lst", "CATEGORY-POWER: MEDIUM\n");
  std::filesystem::create_directory("QQ9XYZ.cbr");  // as in a folder that cannot be written
  std::filesystem::create_directory("QQ9XYZ.adi");
  testing::CommandResult result = testing::runExportCommand(workDir, {"QQ9XYZ.log"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_NE(result.err.find("zt-kori-export: Station.lst line 1: CATEGORY-POWER: MEDIUM is not in "
                            "the Cabrillo 3.0 list HIGH, LOW, QRP; written as given\n"),
            std::string::npos)
      << result.err;
  EXPECT_EQ(result.err.find("time order"), std::string::npos) << result.err;
  EXPECT_EQ(result.err.find("could add"), std::string::npos) << result.err;
}

}  // namespace
}  // namespace kori
