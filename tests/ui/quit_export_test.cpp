// SPDX-License-Identifier: GPL-3.0-or-later
// Quitting writes the submission files after the score table, before the settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/keys.h"
#include "scoring/score.h"
#include "ui/quit_fixture.h"

namespace kori::ui {

namespace {

class QuitExportTest : public QuitTest {
 protected:
  static bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(QuitExportTest, WritesBothFilesWithTheScoreTablesScore) {
  commit("QQ3ABC", "23", "18:05", "017");
  commit("YY2BB", "5", "18:07", "018");
  commit("QQ3ABC", "24", "18:09", "019");  // a dupe: in the file all the same
  std::uint32_t finalScore = scoring::finalScore(scoring::liveScore.totals);
  ASSERT_GT(finalScore, 0u);

  base::ProgramExit exit = quit();

  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(exit.report, "");
  EXPECT_TRUE(std::filesystem::exists("ZT_KORI.ini"));
  std::string cabrillo = readFile("XX1AA.cbr");
  EXPECT_TRUE(cabrillo.starts_with("START-OF-LOG: 3.0\r\nCALLSIGN: XX1AA\r\n")) << cabrillo;
  EXPECT_TRUE(contains(cabrillo, "\r\nCLAIMED-SCORE: " + std::to_string(finalScore) + "\r\n"));
  EXPECT_TRUE(
      cabrillo.ends_with("QSO:  3500 CW 2024-01-14 1809 XX1AA         599 019    QQ3ABC        "
                         "599 024\r\nEND-OF-LOG:\r\n"))
      << cabrillo;
  std::string adif = readFile("XX1AA.adi");
  EXPECT_TRUE(contains(adif, "<CALL:5>YY2BB <QSO_DATE:8>20240114 <TIME_ON:4>1807 ")) << adif;
  EXPECT_TRUE(contains(adif,
                       "<SRX_STRING:3>005 <STX:2>18 <SRX:1>5 <STATION_CALLSIGN:5>XX1AA "
                       "<CONTEST_ID:25>ZT-ZUL-VELDRA-KORICONTEST <EOR>\r\n"))
      << adif;
}

TEST_F(QuitExportTest, AFailedExportIsToldAndTheRestIsWritten) {
  commit("QQ3ABC", "23", "18:05", "017");
  std::filesystem::create_directory("XX1AA.cbr");  // the rename cannot replace it

  base::ProgramExit exit = quit();

  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(exit.report, "zt-kori: XX1AA.cbr is a folder, not a plain file");
  EXPECT_EQ(exit.report.find('\n'), std::string::npos) << exit.report;
  EXPECT_EQ(readFile("ZT_KORI.ini"), "XX1AA\r\n1\r\n30\r\n5030\r\n");
  EXPECT_EQ(linesOf("XX1AA.log").back(), "<ENF-OF-FILE>");
  EXPECT_TRUE(contains(readFile("XX1AA.adi"), "<CALL:6>QQ3ABC "));
}

TEST_F(QuitExportTest, ALogWithoutQsosGetsNoFilesAndNoComplaint) {
  base::ProgramExit exit = quit();

  EXPECT_EQ(exit.code, 0);
  EXPECT_EQ(exit.report, "");
  EXPECT_FALSE(std::filesystem::exists("XX1AA.cbr"));
  EXPECT_FALSE(std::filesystem::exists("XX1AA.adi"));
}

}  // namespace
}  // namespace kori::ui
