// SPDX-License-Identifier: GPL-3.0-or-later
// The zt-kori-export command as an operator runs it: the built binary in a
// folder of its own, with its output and exit code.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/export_command.h"
#include "support/program_fixture.h"

namespace kori {
namespace {

constexpr const char* kLog =
    "<START-OF-HEAD>\r\n"
    "Contest: \"ZT-ZUL\" VELDRA KORICONTEST\r\n"
    "Station: QQ9XYZ\r\n"
    "Country: QQ  \r\n"
    "<END-OF-HEAD>\r\n"
    "<START-OF-LOG>\r\n"
    "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3\r\n"
    "JAN.14.2024  3.5  CW  18:12  QQ1ZZ          599 018   599 5A    QQ       3\r\n"
    "<END-OF-LOG>\r\n"
    "FINAL SCORE:          6   *   1  =  6 Total points\r\n";

constexpr const char* kCabrilloQsos =
    "QSO:  3500 CW 2024-01-14 1805 QQ9XYZ        599 017    QQ3ABC        599 023\r\n"
    "QSO:  3500 CW 2024-01-14 1812 QQ9XYZ        599 018    QQ1ZZ         599 5A\r\n"
    "END-OF-LOG:\r\n";

using testing::CommandResult;

class ExportCommandTest : public testing::ProgramTest {
 protected:
  // Runs the command in the working folder.
  CommandResult run(const std::vector<std::string>& arguments) {
    return testing::runExportCommand(workDir, arguments);
  }

  static bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
  }
};

TEST_F(ExportCommandTest, WritesTheChosenFilesBesideTheLog) {
  struct Case {
    std::vector<std::string> options;
    bool cabrillo;
    bool adif;
    std::string said;
  };
  const Case cases[] = {
      {{}, true, true, "wrote QQ9XYZ.cbr and QQ9XYZ.adi (2 QSOs, claimed score 6)"},
      {{"--cabrillo", "--adif"}, true, true, "wrote QQ9XYZ.cbr and QQ9XYZ.adi"},
      {{"--cabrillo"}, true, false, "wrote QQ9XYZ.cbr (2 QSOs, claimed score 6)"},
      {{"--adif"}, false, true, "wrote QQ9XYZ.adi (2 QSOs)"},
  };
  writeFile("QQ9XYZ.log", kLog);
  for (const Case& c : cases) {
    std::filesystem::remove("QQ9XYZ.cbr");
    std::filesystem::remove("QQ9XYZ.adi");
    std::vector<std::string> arguments = c.options;
    arguments.push_back("QQ9XYZ.log");
    CommandResult result = run(arguments);
    std::string name = ::testing::PrintToString(c.options);
    EXPECT_EQ(result.exitCode, 0) << name;
    EXPECT_TRUE(contains(result.out, c.said)) << name << ": " << result.out;
    EXPECT_EQ(result.err, "") << name;
    EXPECT_EQ(std::filesystem::exists("QQ9XYZ.cbr"), c.cabrillo) << name;
    EXPECT_EQ(std::filesystem::exists("QQ9XYZ.adi"), c.adif) << name;
  }
  EXPECT_TRUE(readFile("QQ9XYZ.adi")
                  .ends_with("<CALL:5>QQ1ZZ <QSO_DATE:8>20240114 <TIME_ON:4>1812 <BAND:3>80m "
                             "<FREQ:3>3.5 <MODE:2>CW "
                             "<RST_SENT:3>599 <RST_RCVD:3>599 <STX_STRING:3>018 <SRX_STRING:2>5A <STX:2>18 "
                             "<STATION_CALLSIGN:6>QQ9XYZ "
                             "<CONTEST_ID:25>ZT-ZUL-VELDRA-KORICONTEST <EOR>\r\n"));
}

TEST_F(ExportCommandTest, StdoutGetsTheOneChosenFileAndNothingIsWritten) {
  writeFile("QQ9XYZ.log", kLog);
  CommandResult cabrillo = run({"--stdout", "--cabrillo", "QQ9XYZ.log"});
  EXPECT_EQ(cabrillo.exitCode, 0);
  EXPECT_TRUE(cabrillo.out.starts_with("START-OF-LOG: 3.0\r\nCALLSIGN: QQ9XYZ\r\n"));
  EXPECT_TRUE(cabrillo.out.ends_with(kCabrilloQsos)) << cabrillo.out;
  CommandResult adif = run({"--adif", "QQ9XYZ.log", "--stdout"});
  EXPECT_EQ(adif.exitCode, 0);
  EXPECT_TRUE(contains(adif.out, "<EOH>\r\n<CALL:6>QQ3ABC ")) << adif.out;
  EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.cbr"));
  EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.adi"));
}

TEST_F(ExportCommandTest, WrongArgumentsShowTheUsage) {
  struct Case {
    std::vector<std::string> arguments;
    std::string error;
  };
  const Case cases[] = {
      {{}, "no log file given"},
      {{"a.log", "b.log"}, "give one log file"},
      {{"--stdout", "QQ9XYZ.log"}, "--stdout needs one of --cabrillo or --adif"},
      {{"--stdout", "--cabrillo", "--adif", "QQ9XYZ.log"},
       "--stdout takes only one of --cabrillo or --adif"},
      {{"--csv", "QQ9XYZ.log"}, "unknown option --csv"},
  };
  writeFile("QQ9XYZ.log", kLog);
  for (const Case& c : cases) {
    CommandResult result = run(c.arguments);
    std::string name = ::testing::PrintToString(c.arguments);
    EXPECT_EQ(result.exitCode, 2) << name;
    EXPECT_TRUE(result.err.starts_with("zt-kori-export: " + c.error + "\n")) << name << result.err;
    EXPECT_TRUE(contains(result.err, "Usage: zt-kori-export")) << name;
    EXPECT_EQ(result.out, "") << name;
  }
  EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.cbr"));
}

TEST_F(ExportCommandTest, LogsThatCannotBeExportedFail) {
  struct Case {
    std::string file;
    std::string content;  // empty: the file is not there
    std::string error;
  };
  const Case cases[] = {
      {"QQ0AAA.log", "", "zt-kori-export: cannot read QQ0AAA.log: No such file or directory\n"},
      {"QQ0BBB.log", "<START-OF-HEAD>\r\nStation: QQ0BBB\r\n<START-OF-LOG>\r\n",
       "zt-kori-export: QQ0BBB.log holds no QSO line\n"},
  };
  for (const Case& c : cases) {
    if (!c.content.empty()) writeFile(c.file, c.content);
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{c.file},
          std::vector<std::string>{"--stdout", "--adif", c.file}}) {
      CommandResult result = run(arguments);
      EXPECT_EQ(result.exitCode, 1) << c.file;
      EXPECT_EQ(result.err, c.error) << c.file;
      EXPECT_EQ(result.out, "") << c.file;
    }
  }
  for (const char* name : {"QQ0AAA.cbr", "QQ0AAA.adi", "QQ0BBB.cbr", "QQ0BBB.adi"}) {
    EXPECT_FALSE(std::filesystem::exists(name)) << name;
  }
}

TEST_F(ExportCommandTest, OddLinesAreLeftOutWithACount) {
  std::string log = kLog;
  log.insert(log.find("<END-OF-LOG>"),
             "JAN.14.2024  3.5  CW  18:5x  QQ3ABC         599 019   599 025   QQ       3\r\n");
  writeFile("QQ9XYZ.log", log);
  CommandResult result = run({"QQ9XYZ.log"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.err, "zt-kori-export: 1 unreadable QSO line of QQ9XYZ.log left out\n");
  EXPECT_TRUE(contains(result.out, "(2 QSOs,")) << result.out;
}

TEST_F(ExportCommandTest, ALogWithoutScoreTableIsScoredWithTheListBesideIt) {
  std::string log = kLog;
  log.erase(log.find("<END-OF-LOG>"));
  std::filesystem::create_directory("old");
  writeFile("old/QQ9XYZ.log", log);
  // Own entity QQ (line 1, not the last): 1 point each, a multiplier in tours 1 and 2.
  writeFile("old/DXCC.lst", "E QQ,\r\nA QS,\r\n");
  CommandResult scored = run({"--cabrillo", "old/QQ9XYZ.log"});
  EXPECT_EQ(scored.exitCode, 0) << scored.err;
  EXPECT_EQ(scored.err, "");
  EXPECT_TRUE(contains(readFile("old/QQ9XYZ.cbr"), "\r\nCLAIMED-SCORE: 4\r\n"));

  std::filesystem::remove("old/DXCC.lst");
  CommandResult unscored = run({"--stdout", "--cabrillo", "old/QQ9XYZ.log"});
  EXPECT_EQ(unscored.exitCode, 0);
  EXPECT_EQ(unscored.err,
            "zt-kori-export: no old/DXCC.lst: the claimed score is counted without it\n"
            "zt-kori-export: old/Station.lst could add CATEGORY-POWER, NAME, ADDRESS, EMAIL, "
            "LOCATION to the Cabrillo header\n");
  EXPECT_TRUE(contains(unscored.out, "\r\nCLAIMED-SCORE: 0\r\n"));
}

TEST_F(ExportCommandTest, HelpAndVersion) {
  CommandResult help = run({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: zt-kori-export ")) << help.out;
  EXPECT_EQ(help.err, "");
  CommandResult version = run({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out, "zt-kori-export " ZT_KORI_VERSION "\n");
}

}  // namespace
}  // namespace kori
