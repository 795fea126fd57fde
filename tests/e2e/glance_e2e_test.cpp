// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori at a glance: the score and the tour clock on row 14, the
// stations still to work and their earlier numbers on rows 13 and in the
// grid, the statistics panel, the two lines after the quit, and the summary
// of a whole hour's log from zt-kori-export.
#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"
#include "log/log_fixture.h"
#include "support/export_command.h"

namespace kori::testing {
namespace {

constexpr int kLightGreen = 10, kYellow = 14, kWhite = 15;

struct Now {
  int hour, minute, second;
};

Now utcNowParts() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  return {utc.tm_hour, utc.tm_min, utc.tm_sec};
}

std::string hhmm(int hour, int minute) {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d", hour, minute);
  return text;
}

// The figure after "FINAL SCORE: ... = " in the log's score table.
std::string finalScoreOf(const std::string& log) {
  std::size_t at = log.find("FINAL SCORE:");
  if (at == std::string::npos) return "";
  at = log.find("=  ", at) + 3;
  return log.substr(at, log.find(' ', at) - at);
}

class GlanceEndToEnd : public ::testing::Test {
 protected:
  void startWith(const std::string& settings, const std::vector<std::string>& oldQsos) {
    session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
    session.writeFile("Texts.lst", shippedFile("Texts.lst"));
    session.writeFile("ZT_KORI.ini", settings);
    if (!oldQsos.empty()) {
      std::vector<std::string> lines = headerFor("QQ9XYZ", "    ");
      lines.insert(lines.end(), oldQsos.begin(), oldQsos.end());
      session.writeFile("QQ9XYZ.log", joinCrLf(lines));
    }
    session.start();
    ASSERT_NO_FATAL_FAILURE(answerStartUp(session, {.logMissing = oldQsos.empty()}));
  }

  // Row 13 under the grid, without its trailing blanks.
  std::string underGrid() const {
    std::string text = session.textAt(13, 3, 47);
    return text.substr(0, text.find_last_not_of(' ') + 1);
  }
  bool underGridShows(const std::string& text) {
    return session.waitFor([&] { return underGrid() == text; });
  }

  // Quits, and returns what the program printed after the screen was reset.
  std::string quitAndTakeTheLastLines() {
    session.sendAlt('x');
    EXPECT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
    session.sendText("y");
    ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.exitedWith(0)) << status.describe();
    const std::string& output = session.output();
    std::size_t reset = output.rfind("\033[?1049l");
    return reset == std::string::npos ? output : output.substr(reset);
  }

  TerminalSession session;
};

TEST_F(GlanceEndToEnd, ScoreTourClockStatisticsAndTheQuitsTwoLines) {
  waitForRoomInTheTour(std::chrono::seconds(30));
  ASSERT_NO_FATAL_FAILURE(startWith("QQ9XYZ\r\n1\r\n60\r\n5030\r\n", {}));
  logQsoAndWait(session, "QQ9XYZ.log", "DL1AA", "12");
  logQsoAndWait(session, "QQ9XYZ.log", "OK1BB", "7");
  logQsoAndWait(session, "QQ9XYZ.log", "DL1AA", "13");  // a dupe

  // Row 14 from column 53: the score, and the tour clock at 68..79.
  const std::string scoreCells = session.textAt(14, 53, 15);
  ASSERT_TRUE(scoreCells.starts_with("Score ")) << session.screenText();
  const Now now = utcNowParts();
  const int secondsLeft = 599 - (now.minute % 10 * 60 + now.second);
  ASSERT_TRUE(session.waitFor([&] {
    const std::string clock = session.textAt(14, 68, 12);
    int minutes = -1, seconds = -1;
    char tour = 0;
    if (std::sscanf(clock.c_str(), "T%c %d:%d left", &tour, &minutes, &seconds) != 3) return false;
    const int left = minutes * 60 + seconds;
    return tour == '1' + now.minute / 10 && left <= secondsLeft + 1 && left >= secondsLeft - 3;
  })) << session.textAt(14, 52, 28)
      << " with " << secondsLeft << " s left";
  EXPECT_EQ(session.cell(14, 68).pcForeground(), secondsLeft < 60 ? kYellow : 7);

  // Alt+N: the list (nothing of an earlier tour was logged) and off again.
  EXPECT_EQ(underGrid(), "");
  session.sendAlt('n');
  ASSERT_TRUE(underGridShows("Still to work: 0")) << session.screenText();
  EXPECT_EQ(session.cell(13, 3).pcForeground(), kLightGreen);
  session.sendAlt('n');
  ASSERT_TRUE(underGridShows("")) << session.screenText();

  // Alt+S: the panel over the middle of the screen; any key closes it.
  session.sendAlt('s');
  ASSERT_TRUE(session.waitForText(" Statistics ")) << session.screenText();
  ASSERT_TRUE(session.waitForTextAt(14, 4, "Sum ")) << session.screenText();
  EXPECT_TRUE(session.textAt(7, 4, 29) == "Tour  QSOs   Pts  Mult  Dupes") << session.screenText();
  const int tourRow = 8 + now.minute / 10;
  EXPECT_EQ(session.textAt(tourRow, 4, 29).substr(0, 10),
            "T" + std::to_string(now.minute / 10 + 1) + "       3")
      << session.screenText();
  EXPECT_EQ(session.textAt(14, 4, 10), "Sum      3") << session.screenText();
  session.sendText("x");
  ASSERT_TRUE(session.waitFor([&] {
    return session.textAt(6, 2, 12).find("Statistics") == std::string::npos;
  })) << session.screenText();
  EXPECT_TRUE(session.waitForTextAt(14, 53, scoreCells)) << "the screen as it was";
  EXPECT_EQ(session.textAt(23, 17, 13), std::string(13, ' ')) << "the key closed the panel alone";

  const std::string lastLines = quitAndTakeTheLastLines();
  const std::string score = finalScoreOf(session.readFile("QQ9XYZ.log"));
  ASSERT_FALSE(score.empty());
  EXPECT_EQ(scoreCells, ("Score " + score + std::string(15, ' ')).substr(0, 15));
  EXPECT_NE(lastLines.find("QQ9XYZ.log: 3 QSOs, claimed score " + score + "\r\n"),
            std::string::npos)
      << lastLines;
  EXPECT_NE(lastLines.find("wrote QQ9XYZ.cbr and QQ9XYZ.adi\r\n"), std::string::npos) << lastLines;
}

TEST_F(GlanceEndToEnd, StationsOfAnEarlierTourAndTheNumbersTheySent) {
  waitForRoomInTheTour(std::chrono::seconds(30));
  const Now now = utcNowParts();
  const int tour = now.minute / 10 + 1;
  if (tour == 1) GTEST_SKIP() << "the first tour of the hour has no tour before it";
  const std::string date = logClockNow().date;
  const std::string earlier = hhmm(now.hour, (tour - 2) * 10 + 3);
  ASSERT_NO_FATAL_FAILURE(
      startWith("QQ9XYZ\r\n1\r\n60\r\n5030\r\n0\r\n1\r\n",
                {writtenQsoLine(date, earlier, "DL1AA", "001", "012"),
                 writtenQsoLine(date, earlier, "OK1BB", "002", "020"),
                 writtenQsoLine(date, hhmm(now.hour, now.minute), "SP2CC", "003", "003")}));

  // The list from the settings: the earlier tour's stations, newest first.
  ASSERT_TRUE(underGridShows("Still to work: 2")) << session.screenText();
  EXPECT_EQ(session.textAt(7, 3, 8), "OK1BB   ");
  EXPECT_EQ(session.textAt(8, 3, 8), "DL1AA   ");
  EXPECT_EQ(session.cell(7, 3).pcForeground(), kLightGreen);

  // The station typed: its number of the tour before, and a lower one caught.
  const std::string before = "T" + std::to_string(tour - 1);
  session.sendText("DL1AA");
  ASSERT_TRUE(underGridShows("Sent before: " + before + " 012")) << session.screenText();
  session.sendText(" 5");
  ASSERT_TRUE(session.waitFor([&] { return session.cell(23, 35).pcForeground() == kYellow; }))
      << session.screenText();
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(underGridShows(before + " sent 012: Enter again logs 5")) << session.screenText();
  EXPECT_EQ(
      session.readFile("QQ9XYZ.log").find("DL1AA", session.readFile("QQ9XYZ.log").find("SP2CC")),
      std::string::npos)
      << "not logged on the first Enter";
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitFor([&] {
    const std::string log = session.readFile("QQ9XYZ.log");
    return log.find("DL1AA", log.find("SP2CC")) != std::string::npos;
  })) << session.screenText();
  ASSERT_TRUE(underGridShows("Still to work: 1")) << session.screenText();
  EXPECT_EQ(session.textAt(7, 3, 8), "OK1BB   ");
  EXPECT_EQ(session.textAt(8, 3, 8), "        ");

  // A greater number goes in at the first Enter, the field white.
  session.sendText("OK1BB 21");
  ASSERT_TRUE(session.waitForTextAt(23, 35, "21")) << session.screenText();
  EXPECT_EQ(session.cell(23, 35).pcForeground(), kWhite);
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(underGridShows("Still to work: 0")) << session.screenText();

  const std::string lastLines = quitAndTakeTheLastLines();
  EXPECT_EQ(session.readFile("ZT_KORI.ini"), "QQ9XYZ\r\n1\r\n60\r\n5030\r\n0\r\n1\r\n")
      << "the list stays on";
  EXPECT_NE(lastLines.find("QQ9XYZ.log: 5 QSOs, claimed score "), std::string::npos) << lastLines;
}

// QSOs by the minute of a whole hour: minute m holds m mod 5 of them.
TEST(GlanceSummaryEndToEnd, TheChartsSixtyColumnsAreTheQsosOfEachMinute) {
  TerminalSession folder;  // a fresh folder; the program itself is not started
  std::vector<std::string> lines = headerFor("QQ9XYZ", "    ");
  std::vector<int> perMinute(60);
  int serial = 1;
  for (int minute = 0; minute < 60; ++minute) {
    perMinute[minute] = minute % 5;
    for (int n = 0; n < perMinute[minute]; ++n, ++serial) {
      lines.push_back(writtenQsoLine("JAN.14.2024", hhmm(18, minute),
                                     "DL" + std::to_string(serial) + "A", std::to_string(serial),
                                     "001"));
    }
  }
  folder.writeFile("QQ9XYZ.log", joinCrLf(lines));
  folder.writeFile("DXCC.lst", shippedFile("DXCC.lst"));

  for (bool ascii : {true, false}) {
    std::vector<std::string> arguments = {"--summary"};
    if (ascii) arguments.push_back("--ascii");
    arguments.push_back(folder.workDir() + "/QQ9XYZ.log");
    CommandResult result = runExportCommand(folder.workDir(), arguments);
    ASSERT_EQ(result.exitCode, 0) << result.err;
    // Each chart row's cells as steps: '#' one, a half block one, a full block two.
    std::vector<int> steps(60);
    std::size_t start = result.out.find("QSOs per minute\n");
    ASSERT_NE(start, std::string::npos) << result.out;
    start = result.out.find('\n', start) + 1;
    for (std::size_t end; (end = result.out.find('\n', start)) != std::string::npos;
         start = end + 1) {
      const std::string line = result.out.substr(start, end - start);
      if (line.find('|') != std::string::npos) break;  // the tour marks end the chart
      std::size_t at = 4;
      for (int minute = 0; minute < 60 && at < line.size(); ++minute) {
        if (line.compare(at, 3, "\u2588") == 0) {
          steps[minute] += 2;
          at += 3;
        } else if (line.compare(at, 3, "\u2584") == 0) {
          steps[minute] += 1;
          at += 3;
        } else {
          steps[minute] += line[at] == '#' ? 1 : 0;
          at += 1;
        }
      }
    }
    EXPECT_EQ(steps, perMinute) << (ascii ? "--ascii\n" : "blocks\n") << result.out;
  }
}

}  // namespace
}  // namespace kori::testing
