// SPDX-License-Identifier: GPL-3.0-or-later
// What the exports make of the station file's values and the own call: values
// a strict reader refuses are named and written as given, bytes outside
// printable ASCII never reach a file, the call's suffix sets the station
// category, and the numbers go to ADIF as integers too.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "log/adif.h"
#include "log/cabrillo.h"
#include "log/log_export.h"
#include "support/program_fixture.h"

namespace kori::log {
namespace {

std::string headerFor(const std::string& ownCall) {
  return "<START-OF-HEAD>\r\n"
         "Contest: \"ZT-ZUL\" VELDRA KORICONTEST\r\n"
         "Station: " +
         ownCall +
         "\r\n"
         "<END-OF-HEAD>\r\n"
         "<START-OF-LOG>\r\n";
}

constexpr const char* kTwoQsos =
    "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3\r\n"
    "JAN.14.2024  3.5  CW  18:12  QQ1ZZ          599 018   599 5A    QQ       3\r\n";

// The lines of text as a reader that splits the Unicode way sees them (Python's
// str.splitlines()): besides CR and LF, VT, FF, FS, GS, RS, NEL, LS and PS
// end a line.
std::vector<std::string> unicodeLines(std::string_view text) {
  static constexpr std::string_view kBreaks[] = {
      "\r\n", "\n",   "\r",       "\v",           "\f",           "\x1c",
      "\x1d", "\x1e", "\xc2\x85", "\xe2\x80\xa8", "\xe2\x80\xa9",
  };
  std::vector<std::string> lines;
  std::string line;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t breakLength = 0;
    for (std::string_view lineBreak : kBreaks) {
      if (text.substr(at).starts_with(lineBreak)) {
        breakLength = lineBreak.size();
        break;
      }
    }
    if (breakLength == 0) {
      line += text[at++];
      continue;
    }
    lines.push_back(line);
    line.clear();
    at += breakLength;
  }
  if (!line.empty()) lines.push_back(line);
  return lines;
}

std::size_t countStartingWith(const std::vector<std::string>& lines, std::string_view start) {
  std::size_t count = 0;
  for (const std::string& line : lines) count += line.starts_with(start) ? 1 : 0;
  return count;
}

// The records of an ADIF text for a reader that splits on "<eor>" in any case.
std::size_t adifRecordCount(std::string text) {
  for (char& c : text) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  std::size_t count = 0;
  for (std::size_t at = text.find("<EOR>"); at != std::string::npos;
       at = text.find("<EOR>", at + 1)) {
    ++count;
  }
  return count;
}

class StationValuesTest : public testing::ProgramTest {
 protected:
  void writeLog(const std::string& ownCall = "QQ9XYZ") {
    writeFile("QQ9XYZ.log", headerFor(ownCall) + kTwoQsos);
    std::filesystem::copy_file(dataPath("DXCC.lst"), "DXCC.lst",
                               std::filesystem::copy_options::overwrite_existing);
  }

  std::string header() {
    std::string text = readFile("QQ9XYZ.cbr");
    return text.substr(0, text.find("QSO: "));
  }
};

TEST_F(StationValuesTest, ValuesOutsideTheCabrilloListsAreNamedOnceAndWrittenAsGiven) {
  writeLog();
  writeFile("Station.lst",
            "CATEGORY-POWER: MEDIUM\n"                 // 1
            "CATEGORY-OPERATOR: SINGLE-OP-ASSISTED\n"  // 2
            "CATEGORY-TIME: 7-HOURS\n"                 // 3
            "CATEGORY-MODE: cw\n"                      // 4: the lists are upper case
            "CATEGORY-BAND: 80M\n"                     // 5: listed
            "CATEGORY-STATION: MARITIME\n"             // 6
            "CATEGORY-TRANSMITTER: THREE\n"            // 7
            "CATEGORY-ASSISTED: HALF\n"                // 8
            "CATEGORY-OVERLAY: OVER-50\n"              // 9: listed
            "CERTIFICATE: MAYBE\n"                     // 10
            "CONTEST: zt-cw-cup\n");                   // 11
  ExportRun run = writeExports("QQ9XYZ.log");
  ASSERT_TRUE(run.errors.empty()) << run.errors[0];
  EXPECT_EQ(run.notices,
            (std::vector<std::string>{
                "Station.lst line 1: CATEGORY-POWER: MEDIUM is not in the Cabrillo 3.0 list "
                "HIGH, LOW, QRP; written as given",
                "Station.lst line 2: CATEGORY-OPERATOR: SINGLE-OP-ASSISTED is not in the "
                "Cabrillo 3.0 list SINGLE-OP, MULTI-OP, CHECKLOG; written as given",
                "Station.lst line 3: CATEGORY-TIME: 7-HOURS is not in the Cabrillo 3.0 list "
                "6-HOURS, 8-HOURS, 12-HOURS, 24-HOURS; written as given",
                "Station.lst line 4: CATEGORY-MODE: cw is not in the Cabrillo 3.0 list CW, "
                "DIGI, FM, RTTY, SSB, MIXED; written as given",
                "Station.lst line 6: CATEGORY-STATION: MARITIME is not in the Cabrillo 3.0 list "
                "DISTRIBUTED, FIXED, MOBILE, PORTABLE, ROVER, ROVER-LIMITED, ROVER-UNLIMITED, "
                "EXPEDITION, HQ, SCHOOL, EXPLORER; written as given",
                "Station.lst line 7: CATEGORY-TRANSMITTER: THREE is not in the Cabrillo 3.0 list "
                "ONE, TWO, LIMITED, UNLIMITED, SWL; written as given",
                "Station.lst line 8: CATEGORY-ASSISTED: HALF is not in the Cabrillo 3.0 list "
                "ASSISTED, NON-ASSISTED; written as given",
                "Station.lst line 10: CERTIFICATE: MAYBE is not in the Cabrillo 3.0 list YES, "
                "NO; written as given",
                "Station.lst line 11: CONTEST: zt-cw-cup is not a contest name of upper-case "
                "letters, digits and '-', at most 32 characters; written as given",
            }));
  const std::string text = header();
  for (const char* line :
       {"CATEGORY-POWER: MEDIUM\r\n", "CATEGORY-OPERATOR: SINGLE-OP-ASSISTED\r\n",
        "CATEGORY-TIME: 7-HOURS\r\n", "CATEGORY-MODE: cw\r\n", "CATEGORY-STATION: MARITIME\r\n",
        "CERTIFICATE: MAYBE\r\n", "CONTEST: zt-cw-cup\r\n"}) {
    EXPECT_NE(text.find(line), std::string::npos) << line << text;
  }
  // The quit tells them too, once each.
  const std::string report = quitReport(run);
  EXPECT_NE(report.find("zt-kori: Station.lst line 1: CATEGORY-POWER: MEDIUM"), std::string::npos);
  EXPECT_EQ(report.find("MEDIUM"), report.rfind("MEDIUM"));
}

TEST_F(StationValuesTest, AContestNameIsOneUpperCaseWordOfAtMost32Characters) {
  struct Case {
    std::string contest;
    bool named;
  };
  const Case cases[] = {
      {"ZT-CW-CUP", false},
      {std::string(32, 'Z'), false},
      {std::string(33, 'Z'), true},
      {"ZT-CW-CUP-OF-THE-VELDRA-KORI-CONTEST-CLUB-2027", true},  // 46
      {"Zt-Cw", true},
      {"ZT CW", true},
  };
  writeLog();
  for (const Case& c : cases) {
    writeFile("Station.lst", "CONTEST: " + c.contest + "\n");
    ExportRun run = buildExports("QQ9XYZ.log");
    EXPECT_EQ(run.notices.size(), c.named ? 1u : 0u) << c.contest;
    EXPECT_NE(run.files[0].text.find("CONTEST: " + c.contest + "\r\n"), std::string::npos);
  }
}

TEST_F(StationValuesTest, TheCallsSuffixGivesTheStationCategoryAndTheOperator) {
  struct Case {
    std::string call;
    std::string_view category;
    std::string_view operatorCall;
  };
  const Case cases[] = {
      {"QQ9XYZ", "FIXED", "QQ9XYZ"},
      {"QQ9XYZ/P", "PORTABLE", "QQ9XYZ"},
      {"QQ9XYZ/M", "MOBILE", "QQ9XYZ"},
      {"QQ9XYZ/MM", "MOBILE", "QQ9XYZ"},
      {"QQ9XYZ/AM", "MOBILE", "QQ9XYZ"},
      {"OH0/QQ9XYZ/P", "PORTABLE", "OH0/QQ9XYZ"},  // the prefix stays
      {"OH0/QQ9XYZ", "FIXED", "OH0/QQ9XYZ"},
      {"QQ9XYZ/QRP", "FIXED", "QQ9XYZ/QRP"},
      {"QQ9XYZ/PM", "FIXED", "QQ9XYZ/PM"},
      {"/P", "FIXED", "/P"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(stationCategoryOfCall(c.call), c.category) << c.call;
    EXPECT_EQ(operatorOfCall(c.call), c.operatorCall) << c.call;
  }

  writeLog("QQ9XYZ/MM");
  writeExports("QQ9XYZ.log", {.cabrillo = true, .adif = false});
  EXPECT_NE(header().find("CATEGORY-STATION: MOBILE\r\nCATEGORY-TRANSMITTER: ONE\r\n"
                          "OPERATORS: QQ9XYZ\r\n"),
            std::string::npos)
      << header();

  // The station file has the last word.
  writeFile("Station.lst", "CATEGORY-STATION: FIXED\nOPERATORS: QQ9XYZ QQ9ABC\n");
  writeExports("QQ9XYZ.log", {.cabrillo = true, .adif = false});
  EXPECT_NE(header().find("CATEGORY-STATION: FIXED\r\n"), std::string::npos) << header();
  EXPECT_NE(header().find("OPERATORS: QQ9XYZ QQ9ABC\r\n"), std::string::npos) << header();
}

TEST_F(StationValuesTest, AnEmptyValueIsTheSameAsNoLine) {
  writeLog("QQ9XYZ/P");
  writeFile("Station.lst", "OPERATORS:\nCATEGORY-STATION:   \nNAME: Ann\n");
  ExportRun run = writeExports("QQ9XYZ.log", {.cabrillo = true, .adif = false});
  EXPECT_TRUE(run.notices.empty());
  EXPECT_EQ(run.reports, (std::vector<std::string>{"Station.lst could add CATEGORY-POWER, "
                                                   "ADDRESS, EMAIL, LOCATION to the Cabrillo "
                                                   "header"}));
  EXPECT_NE(header().find("CATEGORY-STATION: PORTABLE\r\n"), std::string::npos) << header();
  EXPECT_NE(header().find("OPERATORS: QQ9XYZ\r\n"), std::string::npos) << header();
}

TEST_F(StationValuesTest, BytesOutsidePrintableAsciiNeverReachAFile) {
  writeLog();
  writeFile("Station.lst",
            "SOAPBOX: fine\xc2\x85QSO:  3500 CW 2024-01-14 1800 QQ9XYZ 599 001 QQ0ZZ 599 001\n"
            "CLUB: Kori\xe2\x80\xa8START-OF-LOG: 3.0\n"
            "NAME: Ann\xe2\x80\xa9QSO:  3500 CW 2024-01-14 1801 QQ9XYZ 599 002 QQ0YY 599 002\n"
            "ADDRESS: \x9b"
            "2J\n"
            "LOCATION: Z\xc3\xbcrich\n"
            "CONTEST: ZT-Z\xc3\x9cL<eor>x\n");
  ExportRun run = writeExports("QQ9XYZ.log");
  ASSERT_TRUE(run.errors.empty()) << run.errors[0];
  const std::vector<std::string> expected = {
      "Station.lst line 1: SOAPBOX holds a character outside printable ASCII, left out",
      "Station.lst line 2: CLUB holds a character outside printable ASCII, left out",
      "Station.lst line 3: NAME holds a character outside printable ASCII, left out",
      "Station.lst line 4: ADDRESS holds a character outside printable ASCII, left out",
      "Station.lst line 5: LOCATION holds a character outside printable ASCII, left out",
      "Station.lst line 6: CONTEST holds a character outside printable ASCII, left out",
  };
  ASSERT_GE(run.reports.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(run.reports.begin(), run.reports.begin() + 6), expected);

  for (const char* name : {"QQ9XYZ.cbr", "QQ9XYZ.adi"}) {
    for (char c : readFile(name)) {
      EXPECT_TRUE((c >= ' ' && c <= '~') || c == '\r' || c == '\n')
          << name << " holds byte " << static_cast<int>(static_cast<unsigned char>(c));
    }
  }
  const std::vector<std::string> lines = unicodeLines(readFile("QQ9XYZ.cbr"));
  EXPECT_EQ(countStartingWith(lines, "QSO:"), 2u);
  EXPECT_EQ(countStartingWith(lines, "START-OF-LOG:"), 1u);
  EXPECT_EQ(adifRecordCount(readFile("QQ9XYZ.adi")), 2u);
  EXPECT_NE(readFile("QQ9XYZ.adi").find("<CONTEST_ID:25>ZT-ZUL-VELDRA-KORICONTEST <EOR>"),
            std::string::npos);
}

TEST_F(StationValuesTest, AContestNameWithAngleBracketsNeverReachesTheAdifRecords) {
  writeLog();
  writeFile("Station.lst", "CONTEST: ZT<EOR>CALL\n");
  ExportRun run = writeExports("QQ9XYZ.log");
  ASSERT_TRUE(run.errors.empty()) << run.errors[0];
  EXPECT_NE(header().find("CONTEST: ZT<EOR>CALL\r\n"), std::string::npos);  // Cabrillo takes it
  const std::string adif = readFile("QQ9XYZ.adi");
  EXPECT_EQ(adifRecordCount(adif), 2u) << adif;
  EXPECT_NE(adif.find("<CONTEST_ID:25>ZT-ZUL-VELDRA-KORICONTEST <EOR>"), std::string::npos);
  EXPECT_NE(std::find(run.reports.begin(), run.reports.end(),
                      "the contest name ZT<EOR>CALL holds '<' or '>', which an ADIF value "
                      "cannot: the ADIF records carry ZT-ZUL-VELDRA-KORICONTEST"),
            run.reports.end());
}

TEST_F(StationValuesTest, NumbersOfDigitsAlsoGoToAdifAsIntegers) {
  struct Case {
    std::string sent;
    std::string rcvd;
    std::string fields;  // from STX_STRING to the next field
  };
  const Case cases[] = {
      {"017", "023", "<STX_STRING:3>017 <SRX_STRING:3>023 <STX:2>17 <SRX:2>23 "},
      {"001", "000", "<STX_STRING:3>001 <SRX_STRING:3>000 <STX:1>1 <SRX:1>0 "},
      {"1000", "5A", "<STX_STRING:4>1000 <SRX_STRING:2>5A <STX:4>1000 "},
      {"018", "2?", "<STX_STRING:3>018 <SRX_STRING:2>2? <STX:2>18 "},
      {"018", "TT5", "<STX_STRING:3>018 <SRX_STRING:3>TT5 <STX:2>18 "},
  };
  for (const Case& c : cases) {
    ExportQso qso;
    qso.year = 2024;
    qso.month = 1;
    qso.day = 14;
    qso.hour = 18;
    qso.minute = 5;
    qso.call = "QQ3ABC";
    qso.sent = c.sent;
    qso.rcvd = c.rcvd;
    const std::string record = adifRecord("QQ9XYZ", qso, "ZT");
    EXPECT_NE(record.find(c.fields + "<STATION_CALLSIGN:"), std::string::npos) << record;
  }
}

TEST_F(StationValuesTest, FilesThatWereNotWrittenGetNoReports) {
  // The QSOs out of time order and no station file: a written file would
  // tell the sort and the hint.
  writeFile("QQ9XYZ.log",
            headerFor("QQ9XYZ") +
                "JAN.14.2024  3.5  CW  18:12  QQ1ZZ          599 018   599 5A    QQ       3\r\n"
                "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3\r\n");
  std::filesystem::create_directory("QQ9XYZ.cbr");  // nothing can replace these
  std::filesystem::create_directory("QQ9XYZ.adi");
  ExportRun run = writeExports("QQ9XYZ.log");
  EXPECT_EQ(run.errors.size(), 2u);
  EXPECT_TRUE(run.reports.empty()) << run.reports[0];

  // The ADIF alone written: the sort is told, the Cabrillo hint is not.
  std::filesystem::remove("QQ9XYZ.adi");
  run = writeExports("QQ9XYZ.log");
  EXPECT_EQ(run.reports, (std::vector<std::string>{"1 QSO put in time order in the exports"}));
}

}  // namespace
}  // namespace kori::log
