// SPDX-License-Identifier: GPL-3.0-or-later
// The exports as a contest robot takes them: the operator's header from
// Station.lst, the QSOs in time order, the '?' QSOs counted, and an edited
// file kept as .bak before it is replaced.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "log/adif.h"
#include "log/cabrillo.h"
#include "log/log_export.h"
#include "log/station_file.h"
#include "support/program_fixture.h"

namespace kori::log {
namespace {

constexpr const char* kHeader =
    "<START-OF-HEAD>\r\n"
    "Contest: \"ZT-ZUL\" VELDRA KORICONTEST\r\n"
    "Station: QQ9XYZ\r\n"
    "Country: QQ  \r\n"
    "<END-OF-HEAD>\r\n"
    "<START-OF-LOG>\r\n";

constexpr const char* kTwoQsos =
    "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3\r\n"
    "JAN.14.2024  3.5  CW  18:12  QQ1ZZ          599 018   599 5A    QQ       3\r\n";

std::string lineOf(const char* date, const char* time, const char* call, const char* rcvd) {
  char line[96];
  std::snprintf(line, sizeof line, "%s  3.5  CW  %s  %-12s   599 017   599 %-4s  QQ       3\r\n",
                date, time, call, rcvd);
  return line;
}

class StationExportTest : public testing::ProgramTest {
 protected:
  void writeLog(const std::string& qsos) { writeFile("QQ9XYZ.log", kHeader + qsos); }

  // The header lines of the Cabrillo file, START-OF-LOG to CREATED-BY.
  std::string cabrilloHeader() {
    std::string text = readFile("QQ9XYZ.cbr");
    return text.substr(0, text.find("QSO: "));
  }

  std::vector<std::string> qsoLinesOf(const std::string& text, std::string_view start) {
    std::vector<std::string> lines;
    for (std::size_t at = text.find(start); at != std::string::npos;
         at = text.find(start, at + 1)) {
      lines.push_back(text.substr(at, text.find("\r\n", at) - at));
    }
    return lines;
  }
};

TEST_F(StationExportTest, EveryKindOfStationLineGivesTheExactHeader) {
  writeLog(kTwoQsos);
  const std::string soapbox(76, 'x');
  writeFile("Station.lst",
            "# the operator's header\r\n"
            "\r\n"
            "CONTEST: ZT-CW-CUP\r\n"            // 3: replaces the program's
            "operators:   QQ9XYZ QQ9ABC  \r\n"  // 4: replaces, any case
            "CATEGORY-POWER: LOW\r\n"           // 5: added
            "NAME: Ann Operator\r\n"            // 6
            "ADDRESS: 1 Main Street\r\n"        // 7: repeats, kept in order
            "FAVOURITE-BAND: 80M\r\n"           // 8: unknown
            "ADDRESS: Kori Town\r\n"            // 9
            "CLUB: Kori\x01Club\r\n"            // 10: control character
            "SOAPBOX: " +
                soapbox + "\r\n" +                  // 11: overlong
                "CALLSIGN: QQ0BAD\r\n"              // 12: the program's own
                "just words\r\n"                    // 13: no tag
                "X-RIG: home made\r\n"              // 14: X- tags are allowed
                "NAME: Someone Else\r\n"            // 15: given again
                "SOAPBOX: Thanks for the QSOs\r\n"  // 16
                "CATEGORY-STATION: PORTABLE\r\n");  // 17: replaces
  ExportRun run = writeExports("QQ9XYZ.log");
  ASSERT_TRUE(run.errors.empty()) << run.errors[0];
  EXPECT_EQ(cabrilloHeader(),
            "START-OF-LOG: 3.0\r\n"
            "CALLSIGN: QQ9XYZ\r\n"
            "CONTEST: ZT-CW-CUP\r\n"
            "CATEGORY-OPERATOR: SINGLE-OP\r\n"
            "CATEGORY-BAND: 80M\r\n"
            "CATEGORY-MODE: CW\r\n"
            "CATEGORY-ASSISTED: NON-ASSISTED\r\n"
            "CATEGORY-STATION: PORTABLE\r\n"
            "CATEGORY-TRANSMITTER: ONE\r\n"
            "OPERATORS: QQ9XYZ QQ9ABC\r\n"
            "CLAIMED-SCORE: 0\r\n"  // no score table, no DXCC.lst
            "CREATED-BY: zt-kori " ZT_KORI_VERSION
            "\r\n"
            "CATEGORY-POWER: LOW\r\n"
            "NAME: Ann Operator\r\n"
            "ADDRESS: 1 Main Street\r\n"
            "ADDRESS: Kori Town\r\n"
            "X-RIG: home made\r\n"
            "SOAPBOX: Thanks for the QSOs\r\n");
  EXPECT_EQ(run.reports, (std::vector<std::string>{
                             "Station.lst line 8: FAVOURITE-BAND is not a Cabrillo 3.0 header "
                             "tag, left out",
                             "Station.lst line 10: CLUB holds a control character, left out",
                             "Station.lst line 11: SOAPBOX is longer than 75 characters, left out",
                             "Station.lst line 12: CALLSIGN is written by zt-kori, left out",
                             "Station.lst line 13: not a \"TAG: value\" line, left out",
                             "Station.lst line 15: NAME given again, left out",
                             "Station.lst could add EMAIL, LOCATION to the Cabrillo header",
                         }));
  // The ADIF records carry the station file's contest word too.
  EXPECT_NE(readFile("QQ9XYZ.adi").find("<CONTEST_ID:9>ZT-CW-CUP <EOR>"), std::string::npos);
}

TEST_F(StationExportTest, WithoutAStationFileTheDefaultsGoOutAndOneHint) {
  writeFile("QQ9XYZ.log", std::string(kHeader) + kTwoQsos);
  ExportRun run = writeExports("QQ9XYZ.log", {.cabrillo = true, .adif = false});
  EXPECT_EQ(cabrilloHeader(),
            "START-OF-LOG: 3.0\r\n"
            "CALLSIGN: QQ9XYZ\r\n"
            "CONTEST: ZT-ZUL-VELDRA-KORICONTEST\r\n"
            "CATEGORY-OPERATOR: SINGLE-OP\r\n"
            "CATEGORY-BAND: 80M\r\n"
            "CATEGORY-MODE: CW\r\n"
            "CATEGORY-ASSISTED: NON-ASSISTED\r\n"
            "CATEGORY-STATION: FIXED\r\n"
            "CATEGORY-TRANSMITTER: ONE\r\n"
            "OPERATORS: QQ9XYZ\r\n"
            "CLAIMED-SCORE: 0\r\n"  // no score table, no DXCC.lst
            "CREATED-BY: zt-kori " ZT_KORI_VERSION "\r\n");
  EXPECT_EQ(run.reports, (std::vector<std::string>{"Station.lst could add CATEGORY-POWER, NAME, "
                                                   "ADDRESS, EMAIL, LOCATION to the Cabrillo "
                                                   "header"}));
  // An ADIF alone has no header tags to hint at.
  std::filesystem::remove("QQ9XYZ.cbr");
  EXPECT_TRUE(writeExports("QQ9XYZ.log", {.cabrillo = false, .adif = true}).reports.empty());
}

TEST_F(StationExportTest, AStationFileThatCannotBeReadLeavesTheProgramsHeader) {
  writeLog(kTwoQsos);
  std::filesystem::create_directory("Station.lst");
  ExportRun run = writeExports("QQ9XYZ.log");
  EXPECT_TRUE(run.errors.empty());
  ASSERT_EQ(run.reports.size(), 2u);
  EXPECT_EQ(run.reports[0],
            "Station.lst is a folder, not a plain file; the header has the program's values");
  EXPECT_NE(readFile("QQ9XYZ.cbr").find("OPERATORS: QQ9XYZ\r\n"), std::string::npos);
}

TEST_F(StationExportTest, TheContestIsOneWord) {
  struct Case {
    std::string name;
    std::string word;
  };
  const Case cases[] = {
      {"ZT-ZUL VELDRA KORICONTEST", "ZT-ZUL-VELDRA-KORICONTEST"},
      {"  TWO   SPACES  ", "TWO-SPACES"},
      {"ONE", "ONE"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(contestWord(c.name), c.word) << "[" << c.name << "]";
}

TEST_F(StationExportTest, SortingCountsTheQsosItMoved) {
  struct Case {
    std::string name;
    std::vector<std::string> times;  // "DD HH:MM", in the log's order
    std::vector<std::string> calls;  // the exported order, by the QSO's index
    std::size_t moved;
  };
  const Case cases[] = {
      {"in order", {"14 18:05", "14 18:07", "15 00:01"}, {"Q0", "Q1", "Q2"}, 0},
      {"a clock stepped back",
       {"14 18:05", "14 18:07", "14 18:01", "14 18:09"},
       {"Q2", "Q0", "Q1", "Q3"},
       1},
      {"reversed", {"15 00:01", "14 18:07", "14 18:05"}, {"Q2", "Q1", "Q0"}, 2},
      {"the same minute keeps the log's order",
       {"14 18:07", "14 18:05", "14 18:07"},
       {"Q1", "Q0", "Q2"},
       1},
      {"a day before counts by the date", {"15 00:01", "14 23:59"}, {"Q1", "Q0"}, 1},
  };
  for (const Case& c : cases) {
    std::vector<ExportQso> qsos;
    for (std::size_t i = 0; i < c.times.size(); ++i) {
      std::string date = "JAN.";
      date += c.times[i].substr(0, 2);
      date += ".2024";
      char call[24];
      std::snprintf(call, sizeof call, "Q%zu", i);
      qsos.push_back(*readQsoLine(
          lineOf(date.c_str(), c.times[i].substr(3).c_str(), call, "5").substr(0, 74)));
    }
    EXPECT_EQ(sortByTime(qsos), c.moved) << c.name;
    std::vector<std::string> calls;
    for (const ExportQso& qso : qsos) calls.push_back(qso.call);
    EXPECT_EQ(calls, c.calls) << c.name;
  }
}

TEST_F(StationExportTest, ALogOutOfTimeOrderExportsSortedAndStaysAsItIs) {
  const std::string log = lineOf("JAN.14.2024", "18:05", "QQ3ABC", "1") +
                          lineOf("JAN.14.2024", "18:09", "QQ3ABD", "2") +
                          lineOf("JAN.14.2024", "18:02", "QQ3ABE", "3");
  writeLog(log);
  ExportRun run = writeExports("QQ9XYZ.log");
  ASSERT_TRUE(run.errors.empty());
  EXPECT_EQ(run.reports.front(), "1 QSO put in time order in the exports");
  std::vector<std::string> cabrillo = qsoLinesOf(readFile("QQ9XYZ.cbr"), "QSO: ");
  ASSERT_EQ(cabrillo.size(), 3u);
  EXPECT_NE(cabrillo[0].find(" 1802 "), std::string::npos) << cabrillo[0];
  EXPECT_NE(cabrillo[1].find(" 1805 "), std::string::npos) << cabrillo[1];
  EXPECT_NE(cabrillo[2].find(" 1809 "), std::string::npos) << cabrillo[2];
  std::vector<std::string> adif = qsoLinesOf(readFile("QQ9XYZ.adi"), "<CALL:");
  ASSERT_EQ(adif.size(), 3u);
  EXPECT_TRUE(adif[0].starts_with("<CALL:6>QQ3ABE ")) << adif[0];
  EXPECT_TRUE(adif[2].starts_with("<CALL:6>QQ3ABD ")) << adif[2];
  EXPECT_EQ(readFile("QQ9XYZ.log"), kHeader + log);
}

TEST_F(StationExportTest, QsosMarkedNotSureAreCountedAndExportedAsLogged) {
  writeLog(lineOf("JAN.14.2024", "18:05", "QQ3A?C", "23") +
           lineOf("JAN.14.2024", "18:06", "QQ1ZZ", "2?") +
           lineOf("JAN.14.2024", "18:07", "QQ?ZZ", "?") +  // one QSO, counted once
           lineOf("JAN.14.2024", "18:08", "QQ2YY", "24"));
  ExportRun run = writeExports("QQ9XYZ.log");
  ASSERT_TRUE(run.errors.empty());
  EXPECT_EQ(run.reports.front(),
            "3 QSOs hold the not-sure mark '?' in the call or received number, exported as "
            "logged: fix them in the log editor");
  std::string cabrillo = readFile("QQ9XYZ.cbr");
  EXPECT_NE(cabrillo.find(" QQ3A?C        599 23\r\n"), std::string::npos) << cabrillo;
  EXPECT_NE(cabrillo.find(" QQ?ZZ         599 ?\r\n"), std::string::npos) << cabrillo;
  EXPECT_NE(readFile("QQ9XYZ.adi").find("<SRX_STRING:2>2? "), std::string::npos);
}

TEST_F(StationExportTest, AChangedFileIsKeptAsBakAndAnUnchangedOneIsNot) {
  writeLog(kTwoQsos);
  writeExports("QQ9XYZ.log", {}, {2024, 1, 15, 9, 0, 0});
  // Again, only the creation time differs: nothing to keep.
  ExportRun again = writeExports("QQ9XYZ.log", {}, {2024, 1, 16, 10, 30, 5});
  EXPECT_TRUE(again.errors.empty());
  EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.cbr.bak"));
  EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.adi.bak"));
  EXPECT_NE(readFile("QQ9XYZ.adi").find("<CREATED_TIMESTAMP:15>20240116 103005\r\n"),
            std::string::npos);

  // The operator completes the header by hand, twice: one generation is kept.
  for (const char* soapbox : {"SOAPBOX: first edit\r\n", "SOAPBOX: second edit\r\n"}) {
    std::string edited = readFile("QQ9XYZ.cbr");
    edited.insert(edited.find("QSO: "), soapbox);
    writeFile("QQ9XYZ.cbr", edited);
    ExportRun run = writeExports("QQ9XYZ.log");
    EXPECT_TRUE(run.errors.empty());
    EXPECT_EQ(run.reports.back(), "kept the old QQ9XYZ.cbr as QQ9XYZ.cbr.bak") << soapbox;
    EXPECT_EQ(readFile("QQ9XYZ.cbr.bak"), edited) << soapbox;
    EXPECT_EQ(readFile("QQ9XYZ.cbr").find("SOAPBOX"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.adi.bak"));
    EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.cbr.bak.tmp"));
  }
}

TEST_F(StationExportTest, AnOldFileThatCannotBeKeptIsNotReplaced) {
  writeLog(kTwoQsos);
  writeFile("QQ9XYZ.cbr", "START-OF-LOG: 3.0\r\nSOAPBOX: by hand\r\n");
  std::filesystem::create_directory("QQ9XYZ.cbr.bak");  // nothing can be renamed over it
  ExportRun run = writeExports("QQ9XYZ.log");
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_TRUE(run.errors[0].starts_with("cannot keep the old QQ9XYZ.cbr as QQ9XYZ.cbr.bak: "))
      << run.errors[0];
  EXPECT_EQ(readFile("QQ9XYZ.cbr"), "START-OF-LOG: 3.0\r\nSOAPBOX: by hand\r\n");
  EXPECT_TRUE(std::filesystem::exists("QQ9XYZ.adi"));
}

}  // namespace
}  // namespace kori::log
