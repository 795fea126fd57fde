// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "contest/contest_state.h"
#include "contest/rules.h"
#include "log/adif.h"
#include "log/cabrillo.h"
#include "log/log_export.h"
#include "log/log_file.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"
#include "support/program_fixture.h"

namespace kori::log {
namespace {

using contest::state;

constexpr const char* kHeader =
    "<START-OF-HEAD>\r\n"
    "Contest: \"ZT-ZUL\" VELDRA KORICONTEST\r\n"
    "Station: QQ9XYZ\r\n"
    "Country: QQ  \r\n"
    "<END-OF-HEAD>\r\n"
    "------------------------------------------------------------------------------\r\n"
    "DATE        BAND MODE   UT   STATION        SENT      RCVD      DXCC   PTS\r\n"
    "------------------------------------------------------------------------------\r\n"
    "<START-OF-LOG>\r\n";

// A dupe, a 12-character call and 4-digit numbers, as the program logs them.
constexpr const char* kThreeQsos =
    "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3\r\n"
    "JAN.14.2024  3.5  CW  18:07  QQ3ABC         599 018   599 024    DUPLICATE\r\n"
    "JAN.14.2024  3.5  CW  18:12  QQ3ABCDEFGHI   599 1000  599 1234  QQ       3\r\n";

constexpr const char* kTrailer =
    "<END-OF-LOG>\r\n"
    "\r\n"
    "          SCORE  TABLE\r\n"
    "--------------------------------\r\n"
    "Tour      QSOs    Points    Mult\r\n"
    "--------------------------------\r\n"
    "1           3         6        1\r\n"
    "2           0         0        0\r\n"
    "3           0         0        0\r\n"
    "4           0         0        0\r\n"
    "5           0         0        0\r\n"
    "6           0         0        0\r\n"
    "--------------------------------\r\n"
    "Sum         3         6        1\r\n"
    "\r\n"
    "FINAL SCORE:          6   *   1  =  6 Total points\r\n"
    "\r\n"
    "* QQ0XYZ software\r\n"
    "<ENF-OF-FILE>\r\n";

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

using ExportTest = testing::ProgramTest;

TEST_F(ExportTest, CabrilloOfAKnownLogByteForByte) {
  ExportLog log = readExportLog(linesOf(std::string(kHeader) + kThreeQsos + kTrailer));
  EXPECT_EQ(cabrilloText(log, 6),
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
            "CLAIMED-SCORE: 6\r\n"
            "CREATED-BY: zt-kori " ZT_KORI_VERSION
            "\r\n"
            "QSO:  3500 CW 2024-01-14 1805 QQ9XYZ        599 017    QQ3ABC        599 023\r\n"
            "QSO:  3500 CW 2024-01-14 1807 QQ9XYZ        599 018    QQ3ABC        599 024\r\n"
            "QSO:  3500 CW 2024-01-14 1812 QQ9XYZ        599 1000   QQ3ABCDEFGHI  599 1234\r\n"
            "END-OF-LOG:\r\n");
}

TEST_F(ExportTest, CabrilloQsoLineKeepsTheTemplateColumns) {
  ExportQso qso =
      *readQsoLine("MAR.03.2025  3.5  CW  09:05  QQ3ABCDEFGHI   599 1000  599 A5    QQ       3");
  std::string line = cabrilloQsoLine("QQ9XYZ/P", qso);
  // 1-based start column of each field of the template.
  struct Column {
    std::size_t start;
    std::string text;
  };
  const Column columns[] = {
      {1, "QSO: "},          {7, "3500 "},      {12, "CW "},  {15, "2025-03-03 "},
      {26, "0905 "},         {31, "QQ9XYZ/P "}, {45, "599 "}, {49, "1000 "},
      {56, "QQ3ABCDEFGHI "}, {70, "599 "},      {74, "A5"},
  };
  for (const Column& column : columns) {
    EXPECT_EQ(line.substr(column.start - 1, column.text.size()), column.text)
        << "column " << column.start << " of [" << line << "]";
  }
  EXPECT_EQ(line.size(), 75u);
}

TEST_F(ExportTest, AdifOfAKnownLogByteForByte) {
  ExportLog log = readExportLog(linesOf(std::string(kHeader) + kThreeQsos));
  const std::string version = ZT_KORI_VERSION;
  EXPECT_EQ(adifText(log, "ZT-ZUL-VELDRA-KORICONTEST", {2024, 1, 15, 9, 3, 7}),
            "ADIF export of the QQ9XYZ contest log by zt-kori " + version +
                "\r\n"
                "<ADIF_VER:5>3.1.4\r\n"
                "<PROGRAMID:7>zt-kori\r\n"
                "<PROGRAMVERSION:" +
                std::to_string(version.size()) + ">" + version +
                "\r\n"
                "<CREATED_TIMESTAMP:15>20240115 090307\r\n"
                "<EOH>\r\n"
                "<CALL:6>QQ3ABC <QSO_DATE:8>20240114 <TIME_ON:4>1805 <BAND:3>80m <FREQ:3>3.5 "
                "<MODE:2>CW <RST_SENT:3>599 <RST_RCVD:3>599 <STX_STRING:3>017 "
                "<SRX_STRING:3>023 <STX:2>17 <SRX:2>23 <STATION_CALLSIGN:6>QQ9XYZ "
                "<CONTEST_ID:25>ZT-ZUL-VELDRA-KORICONTEST <EOR>\r\n"
                "<CALL:6>QQ3ABC <QSO_DATE:8>20240114 <TIME_ON:4>1807 <BAND:3>80m <FREQ:3>3.5 "
                "<MODE:2>CW <RST_SENT:3>599 <RST_RCVD:3>599 <STX_STRING:3>018 "
                "<SRX_STRING:3>024 <STX:2>18 <SRX:2>24 <STATION_CALLSIGN:6>QQ9XYZ "
                "<CONTEST_ID:25>ZT-ZUL-VELDRA-KORICONTEST <EOR>\r\n"
                "<CALL:12>QQ3ABCDEFGHI <QSO_DATE:8>20240114 <TIME_ON:4>1812 <BAND:3>80m "
                "<FREQ:3>3.5 <MODE:2>CW <RST_SENT:3>599 <RST_RCVD:3>599 <STX_STRING:4>1000 "
                "<SRX_STRING:4>1234 <STX:4>1000 <SRX:4>1234 <STATION_CALLSIGN:6>QQ9XYZ "
                "<CONTEST_ID:25>ZT-ZUL-VELDRA-KORICONTEST <EOR>\r\n");
}

TEST_F(ExportTest, AdifFieldLengthCountsBytes) {
  EXPECT_EQ(adifField("CALL", "QQ3ABC/P"), "<CALL:8>QQ3ABC/P");
  EXPECT_EQ(adifField("COMMENT", "\xc3\xa9t\xc3\xa9"), "<COMMENT:5>\xc3\xa9t\xc3\xa9");
  EXPECT_EQ(adifField("SRX_STRING", ""), "<SRX_STRING:0>");
}

TEST_F(ExportTest, ReadsTheFieldsOfAQsoLine) {
  std::optional<ExportQso> qso =
      readQsoLine("FEB.29.2024  3.5  CW  23:59  Q              599 9     599 05A   QQ       3");
  ASSERT_TRUE(qso);
  EXPECT_EQ(qso->year, 2024);
  EXPECT_EQ(qso->month, 2);
  EXPECT_EQ(qso->day, 29);
  EXPECT_EQ(qso->hour, 23);
  EXPECT_EQ(qso->minute, 59);
  EXPECT_EQ(qso->call, "Q");
  EXPECT_EQ(qso->sent, "9");
  EXPECT_EQ(qso->rcvd, "05A");
  EXPECT_EQ(qso->dateText, "FEB.29.2024");
  EXPECT_EQ(qso->timeText, "23:59");
}

TEST_F(ExportTest, OddQsoLinesAreNotRead) {
  const char* const oddLines[] = {
      // dates
      "JNA.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3",
      "JAN.32.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3",
      "FEB.29.2023  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3",
      "JAN.00.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3",
      "JAN.14.24    3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3",
      "jan.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 023   QQ       3",
      // times: the replay would take 18:5x into tour 1, but it is no time to submit
      "JAN.14.2024  3.5  CW  24:00  QQ3ABC         599 017   599 023   QQ       3",
      "JAN.14.2024  3.5  CW  18:60  QQ3ABC         599 017   599 023   QQ       3",
      "JAN.14.2024  3.5  CW  18:5x  QQ3ABC         599 017   599 023   QQ       3",
      "JAN.14.2024  3.5  CW  1805   QQ3ABC         599 017   599 023   QQ       3",
      // calls
      "JAN.14.2024  3.5  CW  18:05                 599 017   599 023   QQ       3",
      "JAN.14.2024  3.5  CW  18:05   QQ3ABC        599 017   599 023   QQ       3",
      "JAN.14.2024  3.5  CW  18:05  QQ3 ABC        599 017   599 023   QQ       3",
      "JAN.14.2024  3.5  CW  18:05  qq3abc         599 017   599 023   QQ       3",
      ("JAN.14.2024  3.5  CW  18:05  QQ3\xc3\x84"
       "BC        599 017   599 023   QQ       3"),
      "JAN.14.2024  3.5  CW  18:05  QQ3ABC<EOR>    599 017   599 023   QQ       3",
      // a 13-character call shifts every column after it
      "JAN.14.2024  3.5  CW  18:05  QQ3ABCDEFGHIJ   599 017   599 023   QQ       3",
      // numbers and reports
      "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599       599 023   QQ       3",
      "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599       QQ       3",
      "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 0 7   599 023   QQ       3",
      "JAN.14.2024  3.5  CW  18:05  QQ3ABC         579 017   599 023   QQ       3",
      "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599 02\t   QQ       3",
      // cut short before the received number
      "JAN.14.2024  3.5  CW  18:05  QQ3ABC         599 017   599",
  };
  for (const char* line : oddLines) {
    EXPECT_FALSE(readQsoLine(line)) << "[" << line << "]";
  }
}

TEST_F(ExportTest, LogReadingSkipsOddLinesWithACount) {
  ExportLog log = readExportLog(
      linesOf(std::string(kHeader) + kThreeQsos +
              "JAN.14.2024  3.5  CW  18:5x  QQ3ABC         599 019   599 025   QQ       3\r\n"
              "JAN.14.2024  3.5  CW  18:20  QQ1ZZ          599 020   599 026   QQ       3\r\n"));
  EXPECT_EQ(log.ownCall, "QQ9XYZ");
  EXPECT_EQ(log.contestName, "ZT-ZUL VELDRA KORICONTEST");
  EXPECT_EQ(log.qsoLines, 5u);
  EXPECT_EQ(log.skippedLines, 1u);
  ASSERT_EQ(log.qsos.size(), 4u);
  EXPECT_EQ(log.qsos[3].call, "QQ1ZZ");
  EXPECT_FALSE(log.trailerScore);
}

TEST_F(ExportTest, ADamagedContestLineKeepsOnlyWhatASubmissionLineHolds) {
  ExportLog log =
      readExportLog(linesOf("Contest: \"ZT-ZUL\" VELDRA KOR\x9a\x07I\rCONTEST\x01\r\n"));
  EXPECT_EQ(log.contestName, "ZT-ZUL VELDRA KORICONTEST");
}

TEST_F(ExportTest, TrailerScoreCountsOnlyWhenNoQsoFollowsIt) {
  struct Case {
    std::string name;
    std::string text;
    std::optional<std::uint32_t> score;
  };
  const std::string qsoAfter =
      "JAN.14.2024  3.5  CW  18:20  QQ1ZZ          599 020   599 026   QQ       3\r\n";
  const Case cases[] = {
      {"trailer", std::string(kHeader) + kThreeQsos + kTrailer, 6u},
      {"no trailer", std::string(kHeader) + kThreeQsos, std::nullopt},
      {"QSO after the trailer", std::string(kHeader) + kThreeQsos + kTrailer + qsoAfter,
       std::nullopt},
      {"large score",
       std::string(kHeader) + kThreeQsos +
           "FINAL SCORE:     3000   *   400  =  1200000 Total points\r\n",
       1200000u},
      {"no number after =",
       std::string(kHeader) + kThreeQsos + "FINAL SCORE:        6   *   1  =   Total points\r\n",
       std::nullopt},
  };
  for (const Case& c : cases) {
    ExportLog log = readExportLog(linesOf(c.text));
    EXPECT_EQ(log.trailerScore, c.score) << c.name;
    EXPECT_EQ(log.qsoLines, c.name == "QSO after the trailer" ? 4u : 3u) << c.name;
  }
}

TEST_F(ExportTest, ExportPathsFollowTheLogPath) {
  struct Case {
    std::string log;
    std::string cabrillo;
    std::string adif;
  };
  const Case cases[] = {
      {"QQ3ABC.log", "QQ3ABC.cbr", "QQ3ABC.adi"},
      {"old/QQ3ABC-P.log", "old/QQ3ABC-P.cbr", "old/QQ3ABC-P.adi"},
      {"QQ3ABC.LOG", "QQ3ABC.cbr", "QQ3ABC.adi"},
      {"QQ3ABC.bak", "QQ3ABC.bak.cbr", "QQ3ABC.bak.adi"},
      {"contest", "contest.cbr", "contest.adi"},
      {"a.log.txt", "a.log.txt.cbr", "a.log.txt.adi"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(exportPathFor(c.log, ExportKind::cabrillo), c.cabrillo) << c.log;
    EXPECT_EQ(exportPathFor(c.log, ExportKind::adif), c.adif) << c.log;
  }
}

TEST_F(ExportTest, WritesBothFilesBesideTheLog) {
  std::filesystem::create_directory("old");
  writeFile("old/QQ9XYZ.log", std::string(kHeader) + kThreeQsos + kTrailer);
  ExportRun run = writeExports("old/QQ9XYZ.log");
  EXPECT_TRUE(run.errors.empty());
  EXPECT_TRUE(run.notices.empty());
  EXPECT_EQ(run.qsoCount, 3u);
  EXPECT_EQ(run.claimedScore, 6u);
  EXPECT_TRUE(run.scoreFromTrailer);
  ExportLog log = readExportLog(linesOf(std::string(kHeader) + kThreeQsos + kTrailer));
  EXPECT_EQ(readFile("old/QQ9XYZ.cbr"), cabrilloText(log, 6));
  EXPECT_EQ(readFile("old/QQ9XYZ.adi"), adifText(log, "ZT-ZUL-VELDRA-KORICONTEST", {}));
  EXPECT_FALSE(std::filesystem::exists("old/QQ9XYZ.cbr.tmp"));
  EXPECT_FALSE(std::filesystem::exists("old/QQ9XYZ.adi.tmp"));
}

TEST_F(ExportTest, WritesOnlyTheChosenFile) {
  writeFile("QQ9XYZ.log", std::string(kHeader) + kThreeQsos + kTrailer);
  ExportRun run = writeExports("QQ9XYZ.log", {.cabrillo = false, .adif = true});
  EXPECT_TRUE(run.errors.empty());
  EXPECT_TRUE(std::filesystem::exists("QQ9XYZ.adi"));
  EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.cbr"));
}

TEST_F(ExportTest, LogsThatCannotBeExportedWriteNothing) {
  struct Case {
    std::string name;
    std::optional<std::string> content;  // nullopt: no log file
    std::string error;
    bool emptyLog;
  };
  const Case cases[] = {
      {"missing", std::nullopt, "cannot read QQ9XYZ.log: No such file or directory", false},
      {"header only", std::string(kHeader), "QQ9XYZ.log holds no QSO line", true},
      {"trailer only", std::string(kHeader) + kTrailer, "QQ9XYZ.log holds no QSO line", true},
      {"no readable QSO",
       std::string(kHeader) +
           "JAN.14.2024  3.5  CW  18:5x  QQ3ABC         599 019   599 025   QQ       3\r\n",
       "QQ9XYZ.log holds no readable QSO line", false},
      {"no station line", std::string(kThreeQsos),
       "QQ9XYZ.log has no \"Station: \" line with the own callsign", false},
  };
  for (const Case& c : cases) {
    std::filesystem::remove("QQ9XYZ.log");
    if (c.content) writeFile("QQ9XYZ.log", *c.content);
    ExportRun run = writeExports("QQ9XYZ.log");
    ASSERT_EQ(run.errors.size(), 1u) << c.name;
    EXPECT_EQ(run.errors[0], c.error) << c.name;
    EXPECT_EQ(run.emptyLog, c.emptyLog) << c.name;
    EXPECT_TRUE(run.files.empty()) << c.name;
    EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.cbr")) << c.name;
    EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.adi")) << c.name;
  }
}

TEST_F(ExportTest, OneFileThatCannotBeWrittenLeavesTheOther) {
  writeFile("QQ9XYZ.log", std::string(kHeader) + kThreeQsos + kTrailer);
  std::filesystem::create_directory("QQ9XYZ.cbr");  // a rename cannot replace it
  ExportRun run = writeExports("QQ9XYZ.log");
  ASSERT_EQ(run.errors.size(), 1u);
  EXPECT_EQ(run.errors[0], "QQ9XYZ.cbr is a folder, not a plain file");
  EXPECT_TRUE(std::filesystem::is_directory("QQ9XYZ.cbr"));
  EXPECT_FALSE(std::filesystem::exists("QQ9XYZ.cbr.tmp"));
  EXPECT_EQ(readFile("QQ9XYZ.adi").substr(0, 14), "ADIF export of");
}

TEST_F(ExportTest, OddLinesAreCountedInANotice) {
  writeFile("QQ9XYZ.log",
            std::string(kHeader) + kThreeQsos +
                "JAN.14.2024  3.5  CW  18:5x  QQ3ABC         599 019   599 025   QQ       3\r\n"
                "JAN.14.2024  3.5  CW  18:20  QQ 1ZZ         599 020   599 026   QQ       3\r\n" +
                kTrailer);
  ExportRun run = writeExports("QQ9XYZ.log");
  EXPECT_TRUE(run.errors.empty());
  ASSERT_EQ(run.notices.size(), 1u);
  EXPECT_EQ(run.notices[0], "2 unreadable QSO lines of QQ9XYZ.log left out");
  EXPECT_EQ(run.qsoCount, 3u);
  EXPECT_EQ(readFile("QQ9XYZ.cbr").find("019"), std::string::npos);
}

// Own entity QQ on continent E; QR on E too, QS elsewhere; the last line
// keeps QQ from being the last one, which the own call may not resolve to.
constexpr const char* kEntityList = "E QQ,\r\nE QR,\r\nA QS,\r\nE XX,\r\n";

// Logs QSOs the way the program does and appends its score table, keeping
// a copy of the log as it was before the score table.
class RescoreTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    testing::ProgramTest::SetUp();
    writeFile("DXCC.lst", kEntityList);
    scoring::readEntityTable("DXCC.lst", scoring::entityTable);
    contest::state.ownCall = "QQ9XYZ";
    contest::state.logBaseName = "QQ9XYZ";
    contest::state.qsoCapacity = 100;
    scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, "QQ9XYZ");
    scoring::resetScoring();
  }

  // Each QSO: time, call; all on JAN.14.2024.
  std::uint32_t logAndQuit(const std::vector<std::pair<std::string, std::string>>& qsos) {
    writeLogHeader(logFileName());
    int sent = 1;
    for (const auto& [time, call] : qsos) {
      QsoFields fields;
      fields.date = "JAN.14.2024";
      fields.time = time;
      fields.call = call;
      fields.sent = std::to_string(100 + sent++);
      fields.rcvd = "023";
      fields.tour = static_cast<std::uint8_t>(contest::tourOfTime(time));
      logQso(fields);
    }
    closeLog();
    logBeforeQuitting = readFile("QQ9XYZ.log");
    writeLogTrailer();
    return scoring::finalScore(scoring::liveScore.totals);
  }

  std::string logBeforeQuitting;
};

TEST_F(RescoreTest, ClaimedScoreIsTheScoreTablesWithOrWithoutIt) {
  std::uint32_t scoreTable = logAndQuit({
      {"18:05", "QQ3ABC"},  // own entity: 1 point, multiplier of tour 1
      {"18:06", "QR1AA"},   // own continent: 2, multiplier
      {"18:07", "QS2BB"},   // elsewhere: 3, multiplier
      {"18:08", "QQ3ABC"},  // dupe
      {"18:09", "ZZ9ZZ"},   // no entity: 0
      {"18:15", "QQ3ABC"},  // tour 2: 1, multiplier again
      {"18:16", "QQ4CD"},   // tour 2: 1, no multiplier
      {"18:55", "QS2BB"},   // tour 6: 3, multiplier
  });
  ASSERT_EQ(scoreTable, 11u * 5u);
  scoring::TourTotals totals = scoring::liveScore.totals;
  std::size_t dupeEntries = scoring::liveScore.dupes.count();
  std::uint16_t ownEntity = scoring::ownStation.entity;

  ExportRun withTable = writeExports("QQ9XYZ.log");
  EXPECT_TRUE(withTable.errors.empty());
  EXPECT_TRUE(withTable.scoreFromTrailer);
  EXPECT_EQ(withTable.claimedScore, scoreTable);

  std::filesystem::create_directory("crashed");
  writeFile("crashed/QQ9XYZ.log", logBeforeQuitting);
  writeFile("crashed/DXCC.lst", kEntityList);
  ExportRun counted = writeExports("crashed/QQ9XYZ.log");
  EXPECT_TRUE(counted.errors.empty());
  EXPECT_TRUE(counted.notices.empty());
  EXPECT_FALSE(counted.scoreFromTrailer);
  EXPECT_EQ(counted.claimedScore, scoreTable);
  EXPECT_NE(readFile("crashed/QQ9XYZ.cbr").find("CLAIMED-SCORE: 55\r\n"), std::string::npos);

  // Counting again must not disturb the program that is still running.
  EXPECT_EQ(scoring::liveScore.totals.sum.points, totals.sum.points);
  EXPECT_EQ(scoring::liveScore.totals.sum.multipliers, totals.sum.multipliers);
  EXPECT_EQ(scoring::liveScore.totals.tours[1].qsos, totals.tours[1].qsos);
  EXPECT_EQ(scoring::liveScore.dupes.count(), dupeEntries);
  EXPECT_EQ(scoring::ownStation.entity, ownEntity);
  EXPECT_EQ(contest::state.qsoCount, 8);
  EXPECT_EQ(scoring::entityTable.count, 4);
}

TEST_F(RescoreTest, WithoutTheEntityListTheScoreIsCountedWithoutIt) {
  logAndQuit({{"18:05", "QQ3ABC"}, {"18:06", "QR1AA"}});
  std::filesystem::create_directory("crashed");
  writeFile("crashed/QQ9XYZ.log", logBeforeQuitting);
  ExportRun run = writeExports("crashed/QQ9XYZ.log");
  EXPECT_TRUE(run.errors.empty());
  ASSERT_EQ(run.notices.size(), 1u);
  EXPECT_EQ(run.notices[0], "no crashed/DXCC.lst: the claimed score is counted without it");
  EXPECT_EQ(run.claimedScore, 0u);  // no entities: no points
  EXPECT_EQ(run.qsoCount, 2u);
  // The program's own list and totals stay.
  EXPECT_EQ(scoring::entityTable.count, 4);
  EXPECT_EQ(scoring::entityShortName(scoring::entityTable, 1), "QQ  ");
  EXPECT_EQ(scoring::liveScore.totals.sum.points, 3);
}

}  // namespace
}  // namespace kori::log
