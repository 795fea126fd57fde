// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori killed with SIGKILL at random moments, during the start-up
// replay of a log of a few thousand QSOs and while QSOs are committed: after
// every kill the log and its backup are whole, and the log holds every QSO
// whose commit had returned. The seed is printed; set ZT_KORI_CRASH_SEED to
// run the same kills again.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"
#include "log/log_fixture.h"

namespace kori::testing {
namespace {

constexpr int kOldQsos = 2000;
constexpr int kOldStations = 400;
constexpr int kKills = 52;
constexpr const char* kLog = "XX1AA.log";
constexpr const char* kBackup = "XX1AA.bak";
constexpr const char* kRewrite = "XX1AA.log.tmp";

// A QSO as the log identifies it: callsign and received number.
struct QsoKey {
  std::string call, rcvd;
  bool operator==(const QsoKey&) const = default;
};

std::string trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  return text;
}

// The n-th station: a callsign and number no other QSO of the test has.
QsoKey stationNumber(int n) {
  std::string call = "QQ" + std::to_string(n % 10);
  for (int rest = n / 10, letter = 0; letter < 3; ++letter, rest /= 26)
    call += static_cast<char>('A' + rest % 26);
  return {call, std::to_string(n % 900 + 100)};
}

std::string oldLog() {
  std::vector<std::string> lines = headerFor("XX1AA", "    ");
  for (int n = 0; n < kOldQsos; ++n) {
    // A few hundred stations, each worked in several tours.
    QsoKey qso = stationNumber(n % kOldStations);
    int minute = n * 60 / kOldQsos;
    std::string time = "18:" + std::string(minute < 10 ? "0" : "") + std::to_string(minute);
    lines.push_back(placed(74, {{1, "JAN.14.2024"},
                                {14, "3.5"},
                                {19, "CW"},
                                {23, time},
                                {30, qso.call},
                                {45, "599"},
                                {49, std::to_string(n % 9000 + 1)},
                                {55, "599"},
                                {59, qso.rcvd},
                                {74, "0"}}));
  }
  return joinCrLf(lines);
}

// A log as the program leaves it between QSOs: its header, then QSO lines
// only, each ended by CR LF. Returns the QSOs, or fails the test.
std::vector<QsoKey> qsosOfWholeLog(std::string_view text, const std::string& name) {
  std::vector<QsoKey> qsos;
  std::vector<std::string_view> header;
  for (std::size_t start = 0, number = 1; start < text.size(); ++number) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string_view::npos) {
      ADD_FAILURE() << name << " line " << number << " has no CR LF: " << text.substr(start);
      break;
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 2;
    if (number <= 9) {
      header.push_back(line);
      continue;
    }
    bool whole = line.size() == 74 && line.substr(11, 7) == "  3.5  " &&
                 line.substr(18, 4) == "CW  " && line[24] == ':' && line.substr(44, 3) == "599" &&
                 line.substr(54, 3) == "599";
    if (!whole) {
      ADD_FAILURE() << name << " line " << number << ": " << line;
      break;
    }
    qsos.push_back(
        {trimmed(std::string(line.substr(29, 12))), trimmed(std::string(line.substr(58, 4)))});
  }
  EXPECT_EQ(header.size(), 9u) << name << " has no whole header";
  if (header.size() == 9) {
    EXPECT_EQ(header[0], "<START-OF-HEAD>") << name;
    EXPECT_EQ(header[2], "Station: XX1AA") << name;
    EXPECT_EQ(header[8], "<START-OF-LOG>") << name;
  }
  return qsos;
}

// Whether `part` stands in `all` in its order.
bool holdsInOrder(const std::vector<QsoKey>& all, const std::vector<QsoKey>& part) {
  std::size_t next = 0;
  for (const QsoKey& qso : all)
    if (next < part.size() && qso == part[next]) ++next;
  return next == part.size();
}

std::uint64_t chooseSeed() {
  if (const char* given = std::getenv("ZT_KORI_CRASH_SEED")) return std::stoull(given);
  return std::random_device{}();
}

class LogCrashTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zt-kori-crash-XXXXXX";
    folder = ::mkdtemp(pattern);
    options.workDir = folder;
  }
  void TearDown() override { std::filesystem::remove_all(folder); }

  // Starts the program and answers it up to the own-callsign prompt.
  void startToOwnCall(TerminalSession& session) {
    session.start();
    ASSERT_TRUE(session.waitForText("kB of free memory")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("OWN CALLSIGN")) << session.screenText();
    session.settle(20);
  }

  // From the callsign Enter to the main screen.
  void answerTheRest(TerminalSession& session) {
    for (const char* prompt : {"SENT NUMBER", "SOUND", "CW  PORT"}) {
      ASSERT_TRUE(session.waitForText(prompt)) << session.screenText();
      if (std::string(prompt) == "SOUND") session.sendKey(NamedKey::kRight);
      session.sendKey(NamedKey::kEnter);
    }
    ASSERT_TRUE(session.waitForText("Alt+H for HELP")) << session.screenText();
  }

  void killAndWait(TerminalSession& session) {
    session.signal(SIGKILL);
    ExitStatus status = session.waitExit();
    ASSERT_TRUE(status.killedBy(SIGKILL)) << status.describe();
  }

  std::string read(const char* name) const {
    std::ifstream input(folder + "/" + name, std::ios::binary | std::ios::ate);
    std::string text(static_cast<std::size_t>(std::max<std::streamoff>(input.tellg(), 0)), '\0');
    input.seekg(0);
    input.read(text.data(), static_cast<std::streamsize>(text.size()));
    return text;
  }
  bool exists(const char* name) const { return std::filesystem::exists(folder + "/" + name); }

  std::string folder;
  TerminalSession::Options options;
};

TEST_F(LogCrashTest, EveryReturnedCommitSurvivesKillsAtRandomMoments) {
  std::uint64_t seed = chooseSeed();
  std::printf("crash test seed: %llu (ZT_KORI_CRASH_SEED)\n",
              static_cast<unsigned long long>(seed));
  RecordProperty("seed", std::to_string(seed));
  std::mt19937_64 random(seed);

  {
    std::ofstream(folder + "/DXCC.lst", std::ios::binary) << kEntityList;
    std::ofstream(folder + "/Texts.lst", std::ios::binary) << shippedFile("Texts.lst");
    std::ofstream(folder + "/ZT_KORI.ini", std::ios::binary) << "XX1AA\r\n1\r\n30\r\n5030\r\n";
    std::ofstream(folder + "/" + kLog, std::ios::binary) << oldLog();
  }
  std::vector<QsoKey> committed = qsosOfWholeLog(read(kLog), kLog);
  ASSERT_EQ(committed.size(), static_cast<std::size_t>(kOldQsos));

  // How long a replay takes here, so that the kills can be spread over it.
  std::chrono::microseconds replayTime;
  {
    TerminalSession session(options);
    ASSERT_NO_FATAL_FAILURE(startToOwnCall(session));
    auto start = std::chrono::steady_clock::now();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("SENT NUMBER")) << session.screenText();
    replayTime = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_NO_FATAL_FAILURE(killAndWait(session));
  }

  int nextStation = kOldQsos;
  int killsInReplay = 0, killsAtCommit = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    SCOPED_TRACE("kill " + std::to_string(kill + 1) + ", seed " + std::to_string(seed));
    std::string logBefore = read(kLog);
    TerminalSession session(options);
    ASSERT_NO_FATAL_FAILURE(startToOwnCall(session));

    if (std::uniform_int_distribution<int>(0, 9)(random) < 7) {
      // Somewhere from the callsign Enter to a little after the replay's end.
      auto delay = std::chrono::microseconds(
          std::uniform_int_distribution<std::int64_t>(0, replayTime.count() * 6 / 5)(random));
      session.sendKey(NamedKey::kEnter);
      std::this_thread::sleep_for(delay);
      ASSERT_NO_FATAL_FAILURE(killAndWait(session));
      if (exists(kRewrite)) {
        ++killsInReplay;
        // The new log was still being written: the log's name kept the old one.
        EXPECT_EQ(read(kLog), logBefore);
      }
    } else {
      session.sendKey(NamedKey::kEnter);
      ASSERT_NO_FATAL_FAILURE(answerTheRest(session));
      int returned = std::uniform_int_distribution<int>(0, 3)(random);
      for (int qso = 0; qso < returned; ++qso) {
        QsoKey station = stationNumber(nextStation++);
        typeQso(session, station.call, station.rcvd);
        // The entry cleared and the QSO is among the recent ones: committed.
        ASSERT_TRUE(session.waitFor([&] { return recentQsosShow(session, station.call); }))
            << session.screenText();
        committed.push_back(station);
      }
      QsoKey last = stationNumber(nextStation++);
      typeQso(session, last.call, last.rcvd);
      std::this_thread::sleep_for(
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, 20000)(random)));
      ASSERT_NO_FATAL_FAILURE(killAndWait(session));
      ++killsAtCommit;
    }

    std::vector<QsoKey> logged = qsosOfWholeLog(read(kLog), kLog);
    ASSERT_TRUE(holdsInOrder(logged, committed))
        << "a committed QSO is missing: " << logged.size() << " QSOs in the log, "
        << committed.size() << " committed";
    if (exists(kBackup)) qsosOfWholeLog(read(kBackup), kBackup);
    if (::testing::Test::HasFailure()) break;
  }

  // A last start replays the log and quits in order.
  TerminalSession session(options);
  ASSERT_NO_FATAL_FAILURE(startToOwnCall(session));
  session.sendKey(NamedKey::kEnter);
  ASSERT_NO_FATAL_FAILURE(answerTheRest(session));
  EXPECT_TRUE(recentQsosShow(session, committed.back().call)) << session.screenText();
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
  session.sendText("y");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
  EXPECT_FALSE(exists(kRewrite));

  std::printf(
      "%d kills: %d inside the start-up replay (%lld ms here), %d at a commit, %d before or "
      "after the replay; %zu QSOs committed\n",
      kKills, killsInReplay, static_cast<long long>(replayTime.count() / 1000), killsAtCommit,
      kKills - killsInReplay - killsAtCommit, committed.size());
  EXPECT_GT(killsInReplay, kKills / 5) << "too few kills landed inside the replay";
}

}  // namespace
}  // namespace kori::testing
