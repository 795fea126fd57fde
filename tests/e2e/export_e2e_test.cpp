// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori: two QSOs logged at the keyboard, quit, and the Cabrillo
// and ADIF files beside the log hold them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

using NamedKey = TerminalSession::NamedKey;

// YYYY-MM-DD of a log line's MMM.DD.YYYY.
std::string isoDateOf(const std::string& logLine) {
  const std::string months = "JAN.FEB.MAR.APR.MAY.JUN.JUL.AUG.SEP.OCT.NOV.DEC.";
  std::size_t month = months.find(logLine.substr(0, 4)) / 4 + 1;
  return logLine.substr(7, 4) + "-" + (month < 10 ? "0" : "") + std::to_string(month) + "-" +
         logLine.substr(4, 2);
}

class ExportEndToEnd : public ::testing::Test {
 protected:
  void startAndLogTwoQsos() {
    session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
    session.writeFile("Texts.lst", shippedFile("Texts.lst"));
    session.start();
    ASSERT_TRUE(session.waitForText("Any key to continue")) << session.screenText();  // memory
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("OWN CALLSIGN")) << session.screenText();
    session.sendText("QQ9XYZ");
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("log is not found")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("SENT NUMBER")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("SOUND")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("CW  PORT")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("Alt+H for HELP")) << session.screenText();

    logQso("QQ3ABC", "23");
    logQso("QQ1ZZ", "5");
  }

  void logQso(const std::string& call, const std::string& rcvd) {
    session.sendText(call + " " + rcvd);
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitFor([&] {
      return session.readFile("QQ9XYZ.log").find(call) != std::string::npos;
    })) << session.screenText();
  }

  TerminalSession session;
};

TEST_F(ExportEndToEnd, QuittingWritesBothFilesFromTheLog) {
  ASSERT_NO_FATAL_FAILURE(startAndLogTwoQsos());
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
  session.sendText("y");
  ExitStatus status = session.waitExit();
  ASSERT_TRUE(status.exitedWith(0)) << status.describe() << session.output();
  // Without a station file the one thing told is the tags it could add.
  const std::string& output = session.output();
  std::size_t told = output.find("zt-kori: ");
  ASSERT_NE(told, std::string::npos) << output;
  EXPECT_TRUE(output.substr(told).starts_with(
      "zt-kori: Station.lst could add CATEGORY-POWER, NAME, ADDRESS, EMAIL, LOCATION to the "
      "Cabrillo header"))
      << output;
  EXPECT_EQ(output.find("zt-kori: ", told + 1), std::string::npos) << output;

  std::vector<std::string> log = crLfLines(session.readFile("QQ9XYZ.log"));
  ASSERT_EQ(log.size(), 9u + 2 + 19);
  const std::string& first = log[9];
  const std::string& second = log[10];
  std::string finalScore = log[9 + 2 + 15].substr(log[9 + 2 + 15].find('=') + 3);
  finalScore.resize(finalScore.find(' '));

  std::vector<std::string> cabrillo = crLfLines(session.readFile("QQ9XYZ.cbr"));
  ASSERT_EQ(cabrillo.size(), 15u);
  EXPECT_EQ(cabrillo[0], "START-OF-LOG: 3.0");
  EXPECT_EQ(cabrillo[1], "CALLSIGN: QQ9XYZ");
  EXPECT_EQ(cabrillo[2], "CONTEST: ZT-ZUL-VELDRA-KORICONTEST");
  EXPECT_EQ(cabrillo[10], "CLAIMED-SCORE: " + finalScore);
  auto hhmm = [](const std::string& line) {
    std::string time = line.substr(22, 5);  // HH:MM
    return time.erase(2, 1);
  };
  EXPECT_EQ(cabrillo[12], "QSO:  3500 CW " + isoDateOf(first) + " " + hhmm(first) +
                              " QQ9XYZ        599 001    QQ3ABC        599 023");
  EXPECT_EQ(cabrillo[13], "QSO:  3500 CW " + isoDateOf(second) + " " + hhmm(second) +
                              " QQ9XYZ        599 002    QQ1ZZ         599 005");
  EXPECT_EQ(cabrillo[14], "END-OF-LOG:");

  std::string compactDate = isoDateOf(first);
  std::erase(compactDate, '-');
  std::vector<std::string> adif = crLfLines(session.readFile("QQ9XYZ.adi"));
  ASSERT_EQ(adif.size(), 6u + 2);
  EXPECT_TRUE(adif[4].starts_with("<CREATED_TIMESTAMP:15>") && adif[4].size() == 22 + 15)
      << adif[4];
  EXPECT_EQ(adif[5], "<EOH>");
  EXPECT_EQ(adif[6],
            "<CALL:6>QQ3ABC <QSO_DATE:8>" + compactDate + " <TIME_ON:4>" + hhmm(first) +
                " <BAND:3>80m <FREQ:3>3.5 <MODE:2>CW <RST_SENT:3>599 <RST_RCVD:3>599 "
                "<STX_STRING:3>001 <SRX_STRING:3>023 <STX:1>1 <SRX:2>23 <STATION_CALLSIGN:6>QQ9XYZ "
                "<CONTEST_ID:25>ZT-ZUL-VELDRA-KORICONTEST <EOR>");
  EXPECT_TRUE(adif[7].starts_with("<CALL:5>QQ1ZZ ")) << adif[7];
  EXPECT_FALSE(session.fileExists("QQ9XYZ.cbr.tmp"));
  EXPECT_FALSE(session.fileExists("QQ9XYZ.adi.tmp"));
}

TEST_F(ExportEndToEnd, AnExportThatCannotBeWrittenIsToldAfterTheScreenIsReset) {
  std::filesystem::create_directory(session.workDir() + "/QQ9XYZ.adi");
  ASSERT_NO_FATAL_FAILURE(startAndLogTwoQsos());
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
  session.sendText("y");
  ExitStatus status = session.waitExit();
  ASSERT_TRUE(status.exitedWith(0)) << status.describe();
  const std::string& output = session.output();
  std::size_t told = output.find("zt-kori: QQ9XYZ.adi is a folder, not a plain file");
  ASSERT_NE(told, std::string::npos) << output;
  EXPECT_GT(told, output.rfind("\033[?1049l")) << "told while the screen was still in use";
  EXPECT_TRUE(session.readFile("QQ9XYZ.log").find("FINAL SCORE:") != std::string::npos);
  EXPECT_TRUE(session.fileExists("QQ9XYZ.cbr"));
  EXPECT_TRUE(session.fileExists("ZT_KORI.ini"));
}

}  // namespace
}  // namespace kori::testing
