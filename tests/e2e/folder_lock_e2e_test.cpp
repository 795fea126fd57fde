// SPDX-License-Identifier: GPL-3.0-or-later
// One zt-kori per contest folder, with real programs on pseudo-terminals: a
// second start is refused with the folder named and writes nothing; a lock
// left by a killed program does not block; of two starts at once one runs.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

constexpr char kRefusal[] = "another zt-kori is running in ";

TerminalSession::Options inFolderOf(const TerminalSession& first) {
  TerminalSession::Options options;
  options.workDir = first.workDir();
  options.writePortsList = false;  // the first one's stays
  return options;
}

// Every name in the folder with its size: what a refused start must not change.
std::set<std::pair<std::string, std::uintmax_t>> folderState(const std::string& folder) {
  std::set<std::pair<std::string, std::uintmax_t>> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(
        {entry.path().filename().string(), entry.is_regular_file() ? entry.file_size() : 0});
  return names;
}

TEST(FolderLockEndToEnd, ASecondProgramIsRefusedAndTheFirstLogsOn) {
  waitForRoomInTheTour(std::chrono::seconds(15));
  TerminalSession first;
  first.writeFile("ZT_KORI.ini", "QQ1ABC\r\n1\r\n30\r\n5030\r\n");
  first.start();
  ASSERT_NO_FATAL_FAILURE(
      answerStartUp(first, {.textsMissing = true, .entitiesMissing = true, .logMissing = true}));
  typeQso(first, "QQ3ABC", "23");
  ASSERT_TRUE(first.waitFor([&] { return recentQsosShow(first, "QQ3ABC"); })) << first.screenText();
  const auto before = folderState(first.workDir());

  TerminalSession second(inFolderOf(first));
  second.start();
  ExitStatus refused = second.waitExit();
  EXPECT_TRUE(refused.exitedWith(1)) << refused.describe();
  EXPECT_NE(second.output().find(kRefusal + first.workDir()), std::string::npos) << second.output();
  EXPECT_FALSE(second.alternateScreen());
  EXPECT_FALSE(second.terminalRaw());
  EXPECT_EQ(folderState(first.workDir()), before) << "the refused start wrote nothing";

  typeQso(first, "YY2BB", "5");
  ASSERT_TRUE(first.waitFor([&] { return recentQsosShow(first, "YY2BB"); })) << first.screenText();
  first.sendAlt('x');
  ASSERT_TRUE(first.waitForText("Do you really want to quit?")) << first.screenText();
  first.sendText("y");
  ExitStatus status = first.waitExit();
  ASSERT_TRUE(status.exitedWith(0)) << status.describe() << first.output();
  std::vector<std::string> lines = crLfLines(first.readFile("QQ1ABC.log"));
  ASSERT_GE(lines.size(), 11u);
  EXPECT_EQ(lines[0], "<START-OF-HEAD>");
  EXPECT_NE(lines[9].find("QQ3ABC"), std::string::npos) << lines[9];
  EXPECT_NE(lines[10].find("YY2BB"), std::string::npos) << lines[10];
  EXPECT_EQ(lines[11], "<END-OF-LOG>");
}

TEST(FolderLockEndToEnd, ALockLeftByAKilledProgramDoesNotBlock) {
  TerminalSession first;
  first.start();
  ASSERT_TRUE(first.waitForText("kB of free memory")) << first.screenText();
  first.signal(SIGKILL);
  ASSERT_TRUE(first.waitExit().killedBy(SIGKILL));
  first.writeFile("ZT_KORI.lock", "");  // as an older run may have left one

  TerminalSession next(inFolderOf(first));
  next.start();
  ASSERT_TRUE(next.waitForText("kB of free memory")) << next.screenText() << next.output();
  next.sendAlt('x');
  EXPECT_TRUE(next.waitExit().exitedWith(0));
}

TEST(FolderLockEndToEnd, OfTwoStartsAtOnceExactlyOneRuns) {
  for (int round = 0; round < 5; ++round) {
    TerminalSession a;
    TerminalSession b(inFolderOf(a));
    a.start();
    b.start();
    // One of them ends refused; the other reaches the first prompt.
    TerminalSession* refused = nullptr;
    TerminalSession* running = nullptr;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!refused && std::chrono::steady_clock::now() < giveUp) {
      if (a.waitExit(10).ended)
        refused = &a, running = &b;
      else if (b.waitExit(10).ended)
        refused = &b, running = &a;
    }
    ASSERT_NE(refused, nullptr) << "neither was refused";
    EXPECT_TRUE(refused->waitExit().exitedWith(1)) << refused->output();
    EXPECT_NE(refused->output().find(kRefusal), std::string::npos) << refused->output();
    ASSERT_TRUE(running->waitForText("kB of free memory")) << running->screenText();
    EXPECT_FALSE(running->waitExit(100).ended);
    running->sendAlt('x');
    EXPECT_TRUE(running->waitExit().exitedWith(0));
  }
}

}  // namespace
}  // namespace kori::testing
