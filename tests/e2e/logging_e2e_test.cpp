// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori in a terminal: a first start with no files, three QSOs
// (one a dupe), quitting, the log and settings bytes, and a second start that
// replays them; a log that cannot be written ends with its error number.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"
#include "log/log_fixture.h"

namespace kori::testing {
namespace {

struct TypedQso {
  std::string call, rcvd;
  std::string sent, logged;  // as the log holds them
  std::string scoring;       // columns 65..74
  std::string points;        // the recent-QSO window's last two columns
  LogClock before, after;    // UTC around the commit
};

std::string padded(const std::string& text, std::size_t width) {
  return text + std::string(width - text.size(), ' ');
}

// Logs the QSO and waits until the log holds `linesAfter` lines.
void logQso(TerminalSession& session, TypedQso& qso, const std::string& logName,
            std::size_t linesAfter) {
  qso.before = logClockNow();
  typeQso(session, qso.call, qso.rcvd);
  ASSERT_TRUE(session.waitFor([&] {
    return crLfLines(session.readFile(logName)).size() == linesAfter &&
           session.textAt(23, 17, 12) == std::string(12, ' ');
  })) << session.screenText();
  qso.after = logClockNow();
}

void quit(TerminalSession& session) {
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
  session.sendText("y");
  ExitStatus status = session.waitExit();
  ASSERT_TRUE(status.exitedWith(0)) << status.describe() << session.output();
}

TEST(LoggingEndToEnd, FirstStartLogsThreeQsosAndTheNextStartReplaysThem) {
  waitForRoomInTheTour(std::chrono::seconds(15));  // the QSOs take about 2 s
  TerminalSession first;
  first.start();
  ASSERT_NO_FATAL_FAILURE(answerStartUp(
      first,
      {.typedCall = "qq3abc", .textsMissing = true, .entitiesMissing = true, .logMissing = true}));

  // Without an entity list no station has an entity: 0 points each.
  std::vector<TypedQso> qsos = {
      {"QQ9AA", "5", "001", "005", std::string(9, ' ') + "0", " 0", {}, {}},
      {"QQ8BB", "12", "002", "012", std::string(9, ' ') + "0", " 0", {}, {}},
      {"QQ9AA", "7", "003", "007", " DUPLICATE", " -", {}, {}},
  };
  for (std::size_t i = 0; i < qsos.size(); ++i)
    ASSERT_NO_FATAL_FAILURE(logQso(first, qsos[i], "QQ3ABC.log", 9 + i + 1));
  ASSERT_NO_FATAL_FAILURE(quit(first));

  std::vector<std::string> lines = crLfLines(first.readFile("QQ3ABC.log"));
  ASSERT_EQ(lines.size(), 9u + 3 + 19) << first.readFile("QQ3ABC.log");
  std::vector<std::string> expected = headerFor("QQ3ABC", "    ");
  for (std::size_t i = 0; i < qsos.size(); ++i) {
    const TypedQso& qso = qsos[i];
    const std::string& line = lines[9 + i];
    std::string date = line.substr(0, 11), time = line.substr(22, 5);
    EXPECT_TRUE(date == qso.before.date || date == qso.after.date) << line;
    EXPECT_TRUE(time == qso.before.time || time == qso.after.time) << line;
    expected.push_back(date + "  3.5  CW  " + time + "  " + padded(qso.call, 12) + "   599 " +
                       qso.sent + "   599 " + qso.logged + "   " + qso.scoring);
  }
  int tour = (lines[9][25] - '0') + 1;
  std::vector<std::string> trailer = {"<END-OF-LOG>",
                                      "",
                                      "          SCORE  TABLE",
                                      std::string(32, '-'),
                                      "Tour      QSOs    Points    Mult",
                                      std::string(32, '-')};
  for (int row = 1; row <= 6; ++row)
    trailer.push_back(std::to_string(row) + "  " + (row == tour ? "         3" : "         0") +
                      "         0        0");
  trailer.insert(trailer.end(), {std::string(32, '-'), "Sum         3         0        0", "",
                                 "FINAL SCORE:          0   *   0  =  0 Total points", "",
                                 "* QQ0XYZ software", "<ENF-OF-FILE>"});
  expected.insert(expected.end(), trailer.begin(), trailer.end());
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(first.readFile("ZT_KORI.ini"), "QQ3ABC\r\n1\r\n30\r\n5030\r\n");
  std::string firstRun = first.readFile("QQ3ABC.log");

  TerminalSession::Options again;
  again.workDir = first.workDir();
  TerminalSession second(again);
  second.start();
  ASSERT_NO_FATAL_FAILURE(answerStartUp(second, {.textsMissing = true, .entitiesMissing = true}));
  EXPECT_EQ(second.textAt(23, 30, 3), "004");
  for (std::size_t i = 0; i < qsos.size(); ++i) {
    const TypedQso& qso = qsos[i];
    std::string time = lines[9 + i].substr(22, 5);
    EXPECT_EQ(second.textAt(20 + static_cast<int>(i), 4, 43),
              "3.5 CW " + time + " " + padded(qso.call, 12) + " " + qso.sent + "  " + qso.logged +
                  "       " + qso.points)
        << second.screenText();
  }
  ASSERT_NO_FATAL_FAILURE(quit(second));
  EXPECT_EQ(second.readFile("QQ3ABC.bak"), firstRun);
  std::vector<std::string> replayed = crLfLines(second.readFile("QQ3ABC.log"));
  ASSERT_EQ(replayed.size(), lines.size());
  EXPECT_TRUE(std::equal(lines.begin(), lines.begin() + 12, replayed.begin()));
}

// After start-up the log's name is made to point at something that fails:
// a folder, or a link to a device, which is refused before it is opened (a
// full disk is the fake file system's test).
class LogFailureEndToEnd : public ::testing::TestWithParam<int> {};

TEST_P(LogFailureEndToEnd, CommitThatCannotBeWrittenEndsWithTheErrorNumber) {
  int error = GetParam();
  TerminalSession session;
  session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
  session.writeFile("Texts.lst", shippedFile("Texts.lst"));
  session.start();
  ASSERT_NO_FATAL_FAILURE(answerStartUp(session, {.typedCall = "QQ9XYZ", .logMissing = true}));
  TypedQso qso{"QQ3ABC", "23", "001", "023", "", "", {}, {}};
  ASSERT_NO_FATAL_FAILURE(logQso(session, qso, "QQ9XYZ.log", 10));
  std::string committed = session.readFile("QQ9XYZ.log");

  std::string log = session.workDir() + "/QQ9XYZ.log";
  std::filesystem::rename(log, session.workDir() + "/kept.log");
  if (error == EISDIR) std::filesystem::create_directory(log);
  if (error == ELOOP) std::filesystem::create_symlink("/dev/full", log);
  typeQso(session, "QQ1ZZ", "5");

  // The program's own words, the file and why, then the end.
  EXPECT_TRUE(session.waitForTextAt(1, 1, "DISK WRITING ERROR " + std::to_string(error)))
      << session.screenText();
  const std::string problem = error == EISDIR
                                  ? "QQ9XYZ.log is a folder, not a plain file"
                                  : "QQ9XYZ.log is a link to /dev/full, a device, not a plain file";
  EXPECT_TRUE(session.waitForTextAt(2, 1, problem)) << session.screenText();
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.exitedWith(error)) << status.describe() << session.output();
  EXPECT_NE(session.output().find("zt-kori: " + problem), std::string::npos) << session.output();
  EXPECT_EQ(session.readFile("kept.log"), committed);
}

INSTANTIATE_TEST_SUITE_P(Faults, LogFailureEndToEnd, ::testing::Values(EISDIR, ELOOP),
                         [](const auto& info) {
                           return info.param == EISDIR ? "Folder" : "LinkToADevice";
                         });

}  // namespace
}  // namespace kori::testing
