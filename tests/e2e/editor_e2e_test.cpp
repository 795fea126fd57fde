// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori in a terminal: a callsign corrected in the log editor is
// rescored into the rewritten log and onto the main screen, and a kill in the
// middle of rewriting a 4000-QSO log never leaves fewer QSOs on disk.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"
#include "log/log_fixture.h"

namespace kori::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kLog[] = "XX1AA.log";
constexpr char kRewrite[] = "XX1AA.log.tmp";

// The lines a start-up replays: longer than 55 characters, a ':', no "SCORE".
std::vector<std::string> qsoLines(const std::string& text) {
  std::vector<std::string> qsos;
  for (std::string& line : crLfLines(text))
    if (line.size() > 55 && line.find(':') != std::string::npos &&
        line.find("SCORE") == std::string::npos)
      qsos.push_back(std::move(line));
  return qsos;
}

// From the start to the main screen as XX1AA with the test's entity list.
void startToMainScreen(TerminalSession& session, bool logExists) {
  session.writeFile("DXCC.lst", kEntityList);
  session.writeFile("Texts.lst", "F1:  TEST\r\n");
  session.start();
  answerStartUp(session, {.typedCall = "XX1AA", .logMissing = !logExists});
}

void logQso(TerminalSession& session, const std::string& call, const std::string& rcvd,
            std::size_t qsosAfter) {
  typeQso(session, call, rcvd);
  ASSERT_TRUE(session.waitFor([&] { return qsoLines(session.readFile(kLog)).size() == qsosAfter; }))
      << session.screenText();
}

// Opens the editor on the last QSO and puts the cursor on its callsign.
void editLastCallsign(TerminalSession& session) {
  session.sendAlt('e');
  ASSERT_TRUE(session.waitForTextAt(15, 20, " LOG EDITION:")) << session.screenText();
  session.sendKey(NamedKey::kHome);
  for (int i = 0; i < 13; ++i) session.sendKey(NamedKey::kRight);
}

// The title on the log frame gives way to the frame's line again.
bool editorClosed(const TerminalSession& session) {
  std::string line;
  for (int i = 0; i < 14; ++i) line += "\u2500";
  return session.textAt(15, 20, 14) == line;
}

TEST(EditorEndToEnd, ACorrectedCallsignIsRescoredInTheLogAndOnTheMainScreen) {
  waitForRoomInTheTour(std::chrono::seconds(40));
  TerminalSession session;
  ASSERT_NO_FATAL_FAILURE(startToMainScreen(session, false));
  ASSERT_NO_FATAL_FAILURE(logQso(session, "QQ3ABC", "23", 1));
  ASSERT_NO_FATAL_FAILURE(logQso(session, "YY1AB", "5", 2));
  const std::vector<std::string> before = qsoLines(session.readFile(kLog));
  ASSERT_EQ(before[1].substr(64, 10), "YY       2");

  // YY1AB becomes QQ3ABC, worked already in this tour.
  ASSERT_NO_FATAL_FAILURE(editLastCallsign(session));
  for (int i = 0; i < 5; ++i) session.sendKey(NamedKey::kDel);
  session.sendText("qq3abc");
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitFor([&] { return editorClosed(session); })) << session.screenText();
  session.settle();

  std::vector<std::string> lines = crLfLines(session.readFile(kLog));
  ASSERT_EQ(lines.size(), 9u + 2) << session.readFile(kLog);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 9), headerFor("XX1AA", "XX  "));
  EXPECT_EQ(lines[9], before[0]);
  std::string expected = before[1];
  expected.replace(29, 12, "QQ3ABC      ");
  expected.replace(64, 10, " DUPLICATE");
  EXPECT_EQ(lines[10], expected);
  EXPECT_FALSE(session.fileExists(kRewrite));

  // The recent QSOs, the results and an empty entry line with the next number.
  EXPECT_EQ(session.textAt(21, 17, 12), "QQ3ABC      ") << session.screenText();
  EXPECT_EQ(session.textAt(22, 17, 12), "QQ3ABC      ");
  EXPECT_EQ(session.textAt(22, 30, 9), "002  005 ");
  EXPECT_EQ(session.textAt(22, 45, 2), " -") << "a dupe's points";
  EXPECT_EQ(session.textAt(24, 54, 21), " Sum     2     3    1");
  EXPECT_EQ(session.textAt(23, 17, 13), std::string(13, ' '));
  EXPECT_EQ(session.textAt(23, 30, 3), "003");
  EXPECT_EQ(session.cell(17, 3).pcBackground(), 1) << "the editor's grey is gone";

  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
  session.sendText("y");
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.exitedWith(0)) << status.describe();
}

// A log of 4000 QSOs: 800 stations, each in five tours.
std::string bigLog() {
  std::string text;
  for (const std::string& line : headerFor("XX1AA", "XX  ")) text += line + "\r\n";
  for (int i = 0; i < 4000; ++i) {
    int tour = i / 800;
    std::string call = "QQ" + std::to_string(1000 + i % 800);
    std::string time = "18:" + std::to_string(tour) + "5";
    std::string sent = std::to_string(i + 1);
    if (sent.size() < 3) sent.insert(0, 3 - sent.size(), '0');
    text += testing::writtenQsoLine("JAN.14.2024", time, call, sent, "001") + "\r\n";
  }
  return text;
}

struct KillRun {
  int delayMicros;
  bool midRewrite;  // the rewrite's temporary file was there after the kill
};

TEST(EditorEndToEnd, AKillDuringTheRewriteOfA4000QsoLogNeverLosesAQso) {
  const std::string log = bigLog();

  // One whole rewrite first, to learn how long it takes.
  Clock::duration rewriteTime{};
  {
    TerminalSession session;
    session.writeFile(kLog, log);
    ASSERT_NO_FATAL_FAILURE(startToMainScreen(session, true));
    ASSERT_NO_FATAL_FAILURE(editLastCallsign(session));
    session.sendText("X");
    Clock::time_point start = Clock::now();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitFor([&] { return editorClosed(session); }, 60000));
    rewriteTime = Clock::now() - start;
    std::vector<std::string> qsos = qsoLines(session.readFile(kLog));
    ASSERT_EQ(qsos.size(), 4000u);
    EXPECT_EQ(qsos.back().substr(29, 12), "XQQ1799     ");
    session.signal(SIGKILL);
    session.waitExit();
  }

  // Then kills spread over the rewrite, each as soon as the rewrite's file appears.
  constexpr int kRuns = 8;
  const auto spread = std::chrono::duration_cast<std::chrono::microseconds>(rewriteTime).count();
  std::vector<KillRun> runs;
  for (int run = 0; run < kRuns; ++run) {
    TerminalSession session;
    session.writeFile(kLog, log);
    ASSERT_NO_FATAL_FAILURE(startToMainScreen(session, true));
    ASSERT_FALSE(session.fileExists(kRewrite));
    ASSERT_NO_FATAL_FAILURE(editLastCallsign(session));
    session.sendText("X");
    session.settle();
    session.sendKey(NamedKey::kEnter);

    Clock::time_point deadline = Clock::now() + std::chrono::seconds(60);
    while (!session.fileExists(kRewrite) && !editorClosed(session) && Clock::now() < deadline)
      session.pump(0);
    const int delay = static_cast<int>(spread * run / kRuns / 2);
    Clock::time_point killAt = Clock::now() + std::chrono::microseconds(delay);
    while (Clock::now() < killAt) session.pump(0);
    session.signal(SIGKILL);
    ExitStatus status = session.waitExit();
    ASSERT_TRUE(status.killedBy(SIGKILL)) << status.describe();

    runs.push_back({delay, session.fileExists(kRewrite)});
    std::vector<std::string> qsos = qsoLines(session.readFile(kLog));
    EXPECT_EQ(qsos.size(), 4000u) << "kill " << delay << " us into the rewrite";
    for (const std::string& line : qsos) ASSERT_EQ(line.size(), 74u) << line;
  }

  int midRewrite = 0;
  for (const KillRun& run : runs) midRewrite += run.midRewrite ? 1 : 0;
  std::printf("rewrite of 4000 QSOs took %lld us; %d of %d kills landed inside it\n",
              static_cast<long long>(spread), midRewrite, kRuns);
  RecordProperty("killsInsideTheRewrite", midRewrite);
}

}  // namespace
}  // namespace kori::testing
