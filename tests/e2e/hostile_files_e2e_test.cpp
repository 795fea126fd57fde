// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a folder set up to mislead it: FIFOs where its input
// files belong, links under its temporary and final names, names in upper
// case from another system, and a lost log whose backup is the only copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <csignal>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

namespace fs = std::filesystem;

const std::string kSettings = "QQ1ABC\r\n1\r\n60\r\n5030\r\n";

std::string pathIn(const TerminalSession& session, const std::string& name) {
  return session.workDir() + "/" + name;
}

void makeFifo(const TerminalSession& session, const std::string& name) {
  ASSERT_EQ(::mkfifo(pathIn(session, name).c_str(), 0644), 0) << name;
}

unsigned permissionsOf(const std::string& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// From the start past the own callsign the settings give.
void startPastTheOwnCall(TerminalSession& session) {
  session.writeFile("ZT_KORI.ini", kSettings);
  session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
  session.writeFile("Texts.lst", shippedFile("Texts.lst"));
  session.start();
  ASSERT_TRUE(session.waitForText("kB of free memory")) << session.screenText();
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitForText("OWN CALLSIGN")) << session.screenText();
  session.sendKey(NamedKey::kEnter);
}

// From the start to "log is not found", with the settings' callsign.
void startToTheLostLogPrompt(TerminalSession& session) {
  ASSERT_NO_FATAL_FAILURE(startPastTheOwnCall(session));
  ASSERT_TRUE(session.waitForText("log is not found. OK?")) << session.screenText();
}

void quit(TerminalSession& session) {
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
  session.sendText("y");
  ExitStatus status = session.waitExit();
  ASSERT_TRUE(status.exitedWith(0)) << status.describe() << session.output();
}

void logOneQso(TerminalSession& session, const std::string& call) {
  typeQso(session, call, "5");
  ASSERT_TRUE(session.waitFor([&] { return recentQsosShow(session, call); }))
      << session.screenText();
}

// FIFO input files never hold the start: each is taken as missing, and the
// signal that ends the program then ends it.
TEST(HostileFilesEndToEnd, FifoInputFilesAreTakenAsMissingAndASignalStillEndsTheStart) {
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sigabbrev_np(signalNumber));
    TerminalSession session;
    makeFifo(session, "DXCC.lst");
    makeFifo(session, "Texts.lst");
    makeFifo(session, "ZT_KORI.ini");
    session.start();
    ASSERT_TRUE(session.waitForText("kB of free memory")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("IS NOT FOUND")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("The entity list file DXCC.lst")) << session.screenText();
    session.signal(signalNumber);
    ExitStatus status = session.waitExit();
    EXPECT_TRUE(status.killedBy(signalNumber)) << status.describe();
  }
}

// Every prompt of the start-up waits in the platform's wait: SIGTERM and
// SIGHUP end the program at each.
TEST(HostileFilesEndToEnd, SigtermAndSighupEndTheProgramAtEveryStartUpPrompt) {
  const std::vector<std::string> prompts = {"kB of free memory",
                                            "IS NOT FOUND",
                                            "The entity list file DXCC.lst",
                                            "OWN CALLSIGN",
                                            "log is not found. OK?",
                                            "SENT NUMBER",
                                            "SOUND",
                                            "CW  PORT"};
  for (std::size_t stop = 0; stop < prompts.size(); ++stop) {
    for (int signalNumber : {SIGTERM, SIGHUP}) {
      SCOPED_TRACE(prompts[stop] + " " + sigabbrev_np(signalNumber));
      TerminalSession session;
      session.writeFile("ZT_KORI.ini", kSettings);
      session.start();
      for (std::size_t i = 0; i <= stop; ++i) {
        ASSERT_TRUE(session.waitForText(prompts[i])) << session.screenText();
        if (i < stop) session.sendKey(NamedKey::kEnter);
      }
      session.settle();
      session.signal(signalNumber);
      ExitStatus status = session.waitExit();
      EXPECT_TRUE(status.killedBy(signalNumber)) << status.describe();
      EXPECT_FALSE(session.fileExists("QQ1ABC.log.tmp"));
    }
  }
}

TEST(HostileFilesEndToEnd, LinksToOwnFilesAreWrittenThroughAndPlantedLinksNeverAre) {
  waitForRoomInTheTour(std::chrono::seconds(15));
  TerminalSession session;
  fs::create_directory(pathIn(session, "kept"));
  fs::create_directory(pathIn(session, "outside"));
  session.writeFile("kept/settings.ini", kSettings);
  ::chmod(pathIn(session, "kept/settings.ini").c_str(), 0600);
  fs::create_symlink("kept/settings.ini", pathIn(session, "ZT_KORI.ini"));
  session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
  session.writeFile("Texts.lst", shippedFile("Texts.lst"));
  // Links planted under the temporary names: never written through.
  session.writeFile("outside/victim", "untouched");
  for (const char* temporary : {"QQ1ABC.log.tmp", "kept/settings.ini.tmp", "QQ1ABC.cbr.tmp"})
    fs::create_symlink(pathIn(session, "outside/victim"), pathIn(session, temporary));
  session.start();
  ASSERT_NO_FATAL_FAILURE(answerStartUp(session, {.logMissing = true}));
  ASSERT_NO_FATAL_FAILURE(logOneQso(session, "QQ9AA"));
  ASSERT_NO_FATAL_FAILURE(quit(session));

  EXPECT_EQ(session.readFile("outside/victim"), "untouched");
  EXPECT_TRUE(fs::is_symlink(pathIn(session, "ZT_KORI.ini")));
  EXPECT_EQ(permissionsOf(pathIn(session, "kept/settings.ini")), 0600u);
  EXPECT_EQ(session.readFile("kept/settings.ini").substr(0, 8), "QQ1ABC\r\n");
  EXPECT_FALSE(fs::is_symlink(pathIn(session, "QQ1ABC.log")));
  EXPECT_NE(session.readFile("QQ1ABC.log").find("QQ9AA"), std::string::npos);
  EXPECT_NE(session.readFile("QQ1ABC.cbr").find("QQ9AA"), std::string::npos);
}

TEST(HostileFilesEndToEnd, ALogLinkedToAnotherFolderIsReplayedAndRewrittenThere) {
  waitForRoomInTheTour(std::chrono::seconds(15));
  TerminalSession first;
  first.writeFile("ZT_KORI.ini", kSettings);
  first.start();
  ASSERT_NO_FATAL_FAILURE(
      answerStartUp(first, {.textsMissing = true, .entitiesMissing = true, .logMissing = true}));
  ASSERT_NO_FATAL_FAILURE(logOneQso(first, "QQ9AA"));
  ASSERT_NO_FATAL_FAILURE(quit(first));

  TerminalSession second;
  fs::create_directory(pathIn(second, "logs"));
  second.writeFile("ZT_KORI.ini", kSettings);
  second.writeFile("logs/QQ1ABC.log", first.readFile("QQ1ABC.log"));
  ::chmod(pathIn(second, "logs/QQ1ABC.log").c_str(), 0640);
  fs::create_symlink("logs/QQ1ABC.log", pathIn(second, "QQ1ABC.log"));
  second.start();
  ASSERT_NO_FATAL_FAILURE(answerStartUp(second, {.textsMissing = true, .entitiesMissing = true}));
  ASSERT_NO_FATAL_FAILURE(logOneQso(second, "QQ8BB"));
  ASSERT_NO_FATAL_FAILURE(quit(second));

  EXPECT_TRUE(fs::is_symlink(pathIn(second, "QQ1ABC.log")));
  std::string log = second.readFile("logs/QQ1ABC.log");
  EXPECT_NE(log.find("QQ9AA"), std::string::npos);
  EXPECT_NE(log.find("QQ8BB"), std::string::npos);
  EXPECT_EQ(permissionsOf(pathIn(second, "logs/QQ1ABC.log")), 0640u);
  EXPECT_EQ(second.readFile("QQ1ABC.bak"), first.readFile("QQ1ABC.log"));
}

TEST(HostileFilesEndToEnd, ALogLinkedToAFolderStopsTheStartWithAMessage) {
  TerminalSession session;
  fs::create_directory(pathIn(session, "elsewhere"));
  fs::create_symlink("elsewhere", pathIn(session, "QQ1ABC.log"));
  ASSERT_NO_FATAL_FAILURE(startPastTheOwnCall(session));
  const std::string problem = "QQ1ABC.log is a link to elsewhere, a folder, not a plain file.";
  ASSERT_TRUE(session.waitForText(problem)) << session.screenText();
  session.sendKey(NamedKey::kEnter);
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.exitedWith(EINVAL)) << status.describe();
  EXPECT_GT(session.output().find("zt-kori: " + problem), session.output().rfind("\033[?1049l"));
  EXPECT_TRUE(fs::is_directory(pathIn(session, "elsewhere")));
  EXPECT_FALSE(session.fileExists("QQ1ABC.log.tmp"));
  EXPECT_FALSE(session.fileExists("QQ1ABC.bak"));
}

TEST(HostileFilesEndToEnd, UpperCaseFilesFromAnotherSystemAreReadAndKeptUnderTheirNames) {
  waitForRoomInTheTour(std::chrono::seconds(15));
  TerminalSession first;
  first.writeFile("ZT_KORI.ini", kSettings);
  first.start();
  ASSERT_NO_FATAL_FAILURE(
      answerStartUp(first, {.textsMissing = true, .entitiesMissing = true, .logMissing = true}));
  ASSERT_NO_FATAL_FAILURE(logOneQso(first, "QQ9AA"));
  ASSERT_NO_FATAL_FAILURE(quit(first));

  TerminalSession second;
  second.writeFile("ZT_KORI.INI", kSettings);
  second.writeFile("DXCC.LST", shippedFile("DXCC.lst"));
  second.writeFile("TEXTS.LST", shippedFile("Texts.lst"));
  second.writeFile("QQ1ABC.LOG", first.readFile("QQ1ABC.log"));
  second.start();
  // No notice of a missing file, the callsign from the settings, the old log replayed.
  ASSERT_NO_FATAL_FAILURE(answerStartUp(second, {}));
  ASSERT_NO_FATAL_FAILURE(logOneQso(second, "QQ8BB"));
  ASSERT_NO_FATAL_FAILURE(quit(second));

  std::string log = second.readFile("QQ1ABC.LOG");
  EXPECT_NE(log.find("QQ9AA"), std::string::npos);
  EXPECT_NE(log.find("QQ8BB"), std::string::npos);
  for (const char* name : {"QQ1ABC.log", "ZT_KORI.ini", "Texts.lst", "DXCC.lst"})
    EXPECT_FALSE(fs::exists(pathIn(second, name))) << name;
  EXPECT_EQ(second.readFile("ZT_KORI.INI").substr(0, 8), "QQ1ABC\r\n");
}

TEST(HostileFilesEndToEnd, ALostLogsBackupIsKeptAndEscGoesBackToTheCallsign) {
  TerminalSession session;
  session.writeFile("QQ1ABC.bak", "the only copy of the earlier log\r\n");
  ASSERT_NO_FATAL_FAILURE(startToTheLostLogPrompt(session));
  ASSERT_TRUE(session.waitForText("Old backup kept as QQ1ABC.bak-")) << session.screenText();

  session.sendKey(NamedKey::kEsc);
  ASSERT_TRUE(session.waitFor([&] {
    return session.screenText().find("log is not found") == std::string::npos;
  })) << session.screenText();
  EXPECT_NE(session.screenText().find("OWN CALLSIGN"), std::string::npos);
  EXPECT_FALSE(session.fileExists("QQ1ABC.log"));
  EXPECT_EQ(session.readFile("QQ1ABC.bak"), "the only copy of the earlier log\r\n");

  // The same callsign again, and Enter this time: the backup is kept, a fresh log starts.
  std::time_t before = std::time(nullptr);
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitForText("log is not found. OK?")) << session.screenText();
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitForText("SENT NUMBER")) << session.screenText();
  std::time_t after = std::time(nullptr);
  std::vector<std::string> kept;
  for (const fs::directory_entry& entry : fs::directory_iterator(session.workDir())) {
    std::string name = entry.path().filename().string();
    if (name.starts_with("QQ1ABC.bak-")) kept.push_back(name);
  }
  ASSERT_EQ(kept.size(), 1u);
  auto nameAt = [](std::time_t when) {
    std::tm utc{};
    ::gmtime_r(&when, &utc);
    char text[32];
    std::strftime(text, sizeof text, "QQ1ABC.bak-%Y%m%d-%H%M", &utc);
    return std::string(text);
  };
  EXPECT_TRUE(kept[0] == nameAt(before) || kept[0] == nameAt(after)) << kept[0];
  EXPECT_EQ(session.readFile(kept[0]), "the only copy of the earlier log\r\n");
  EXPECT_TRUE(session.fileExists("QQ1ABC.log"));
  session.signal(SIGTERM);
  EXPECT_TRUE(session.waitExit().killedBy(SIGTERM));
}

}  // namespace
}  // namespace kori::testing
