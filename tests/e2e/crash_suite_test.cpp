// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori killed with SIGKILL at random moments in the phases that
// write a file: a burst of QSO commits, quitting (settings and score table)
// and saving the messages. After each kill every QSO the program acknowledged
// (its entry cleared and the sent number moved on) is in the log, and every
// file is whole: the log a header, 74-character QSO lines and at most a whole
// score table; ZT_KORI.ini four lines; Texts.lst eighteen, old or new; and
// the terminal as it was before the start, put back by the guardian. The
// start-up replay and single commits are killed in log_crash_test.cpp, the
// log rewrite in editor_e2e_test.cpp.
//
// ZT_CRASH_ROUNDS multiplies the kills of every phase (1 by default),
// ZT_CRASH_SEED sets the seed of the kill times (taken from the clock by
// default; printed either way).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

using Clock = std::chrono::steady_clock;

constexpr char kOwnCall[] = "UA3KILL";
constexpr char kLogName[] = "UA3KILL.log";
constexpr std::size_t kQsoLineLength = 74;
constexpr std::size_t kIdentityLength = 62;  // date to received number: what a replay keeps

long environmentNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtol(text, nullptr, 10) : fallback;
}

std::string dataFile(const std::string& name) {
  std::ifstream input(std::string(ZT_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

std::string settings(const std::string& call) { return call + "\r\n1\r\n30\r\n5030\r\n"; }

// What a file holds, line by line, and what is wrong with its shape.
struct Lines {
  std::vector<std::string> lines;
  std::string problem;  // empty when every line ends in CR LF
};

Lines fileLines(const std::string& text) {
  Lines result;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      result.problem = "a last line without CR LF: [" + text.substr(start) + "]";
      break;
    }
    result.lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return result;
}

struct LogContent {
  std::string problem;                  // empty when well-formed
  std::vector<std::string> identities;  // columns 1..62 of each QSO line
  bool trailer = false;
};

LogContent readLog(const std::string& text) {
  LogContent log;
  Lines file = fileLines(text);
  log.problem = file.problem;
  const std::vector<std::string>& lines = file.lines;
  if (lines.size() < 9 || lines[0] != "<START-OF-HEAD>" || lines[8] != "<START-OF-LOG>") {
    log.problem = "no whole header (" + std::to_string(lines.size()) + " lines)";
    return log;
  }
  std::size_t i = 9;
  for (; i < lines.size() && lines[i] != "<END-OF-LOG>"; ++i) {
    if (lines[i].size() != kQsoLineLength) {
      log.problem = "line " + std::to_string(i + 1) + " has " + std::to_string(lines[i].size()) +
                    " characters: [" + lines[i] + "]";
      return log;
    }
    log.identities.push_back(lines[i].substr(0, kIdentityLength));
  }
  if (i < lines.size()) {
    log.trailer = true;
    if (lines.size() - i != 19 || lines.back() != "<ENF-OF-FILE>")
      log.problem = "a score table of " + std::to_string(lines.size() - i) + " lines";
  }
  return log;
}

std::string padded(std::string text, std::size_t width) {
  text.resize(std::max(text.size(), width), ' ');
  return text;
}

// Unique callsigns, one per QSO typed: UA1AAA, UA1AAB, ...
std::string callNumber(int n) {
  std::string call = "UA1";
  call += static_cast<char>('A' + n / 676 % 26);
  call += static_cast<char>('A' + n / 26 % 26);
  call += static_cast<char>('A' + n % 26);
  return call;
}

struct PhaseTally {
  const char* name;
  int kills = 0;
  int inside = 0;  // kills that found the phase's files half written or the program mid-way
  int lost = 0;    // acknowledged QSOs missing afterwards
};

class CrashSuite : public ::testing::Test {
 protected:
  void SetUp() override {
    seed = static_cast<std::uint64_t>(environmentNumber(
        "ZT_CRASH_SEED", std::chrono::system_clock::now().time_since_epoch().count() % 1000000007));
    rounds = std::max(1L, environmentNumber("ZT_CRASH_ROUNDS", 1));
    random.seed(seed);
    std::printf("crash: seed %llu (ZT_CRASH_SEED reproduces it), %ld round(s)\n",
                static_cast<unsigned long long>(seed), rounds);
    char pattern[] = "/tmp/zt-kori-crash-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    write("DXCC.lst", dataFile("DXCC.lst"));
    write("Texts.lst", dataFile("Texts.lst"));
    write("Ports.lst", portsListAllNone());
    write("ZT_KORI.ini", settings(kOwnCall));
  }

  void TearDown() override {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void report(const PhaseTally& tally) {
    std::printf("crash: %-22s %3d kills, %3d inside it, %d QSOs lost\n", tally.name, tally.kills,
                tally.inside, tally.lost);
    EXPECT_EQ(tally.lost, 0) << tally.name;
  }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(folder + "/" + name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream input(folder + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
  }
  bool exists(const std::string& name) const {
    return std::filesystem::exists(folder + "/" + name);
  }
  void remove(const std::string& name) const { std::filesystem::remove(folder + "/" + name); }

  TerminalSession::Options sessionOptions() const {
    TerminalSession::Options options;
    options.workDir = folder;
    options.writePortsList = false;  // the folder has its own, every port on "none"
    return options;
  }

  // Start-up through its dialogs to the main screen.
  void toMainScreen(TerminalSession& session) const {
    answerStartUp(session, {.logMissing = !exists(kLogName)});
    session.settle(20);
  }

  static int shownSentNumber(const TerminalSession& session) {
    std::string text = session.textAt(23, 30, 5);
    return std::atoi(text.c_str());
  }

  // Keeps reading the terminal (the program must not block on it) until the moment.
  static void pumpUntil(TerminalSession& session, Clock::time_point moment) {
    while (Clock::now() < moment) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(moment - Clock::now());
      if (!session.pump(static_cast<int>(std::max<long>(0, left.count() - 1))))
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
  }

  // SIGKILL to the program proper after `micros`, then the end as the test
  // saw it; whatever the moment, its guardian left the terminal as it was.
  static ExitStatus killAfter(TerminalSession& session, long micros) {
    pumpUntil(session, Clock::now() + std::chrono::microseconds(micros));
    session.signal(SIGKILL);
    ExitStatus status = session.waitExit();
    EXPECT_TRUE(session.terminalModesAsStarted()) << "killed after " << micros << " us";
    EXPECT_FALSE(session.alternateScreen()) << "killed after " << micros << " us";
    return status;
  }

  long randomMicros(long upTo) {
    return std::uniform_int_distribution<long>(0, std::max(1L, upTo))(random);
  }

  static long microsSince(Clock::time_point start) {
    return static_cast<long>(
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count());
  }

  std::uint64_t seed = 0;
  long rounds = 1;
  std::mt19937_64 random;
  std::string folder;
};

// A burst of QSOs typed as fast as the terminal takes them, killed part way.
TEST_F(CrashSuite, KillsWhileCommittingNeverLoseAnAcknowledgedQso) {
  PhaseTally tally{"QSO commit"};
  constexpr int kBurst = 20;
  int nextCall = 0;
  std::vector<std::string> before;  // identities in the log before this run
  long burstMicros = 0;             // how long a whole burst takes, from the first run
  const int kills = static_cast<int>(16 * rounds);
  for (int run = 0; run <= kills; ++run) {
    TerminalSession session(sessionOptions());
    session.start();
    toMainScreen(session);
    if (HasFatalFailure()) return;
    int firstSent = shownSentNumber(session);
    std::vector<std::string> calls;
    std::string burst;
    for (int i = 0; i < kBurst; ++i) {
      calls.push_back(callNumber(nextCall++));
      burst += calls.back() + " " + std::to_string(1 + i) + "\r";
    }
    Clock::time_point start = Clock::now();
    session.send(burst);
    if (run == 0) {
      // The measuring run: the whole burst goes in, then a kill at rest.
      ASSERT_TRUE(session.waitFor([&] { return shownSentNumber(session) == firstSent + kBurst; }))
          << session.screenText();
      burstMicros = microsSince(start);
      killAfter(session, 0);
    } else {
      ExitStatus status = killAfter(session, randomMicros(burstMicros * 11 / 10));
      ASSERT_TRUE(status.killedBy(SIGKILL)) << status.describe();
      ++tally.kills;
    }
    int acknowledged = shownSentNumber(session) - firstSent;

    LogContent log = readLog(read(kLogName));
    ASSERT_EQ(log.problem, "") << "run " << run;
    ASSERT_GE(log.identities.size(), before.size());
    ASSERT_TRUE(std::equal(before.begin(), before.end(), log.identities.begin()))
        << "run " << run << ": an earlier QSO changed";
    std::size_t added = log.identities.size() - before.size();
    ASSERT_LE(added, calls.size());
    for (std::size_t i = 0; i < added; ++i)
      EXPECT_EQ(log.identities[before.size() + i].substr(29, 12), padded(calls[i], 12))
          << "run " << run;
    if (run > 0 && added > 0 && added < calls.size()) ++tally.inside;
    tally.lost += std::max(0, acknowledged - static_cast<int>(added));
    before = log.identities;
  }
  std::printf("crash: a burst of %d QSOs takes %ld us\n", kBurst, burstMicros);
  report(tally);
}

// Alt+X and Y: the settings are rewritten and the score table appended.
TEST_F(CrashSuite, KillsWhileQuittingLeaveWholeSettingsAndLog) {
  PhaseTally tally{"quit"};
  int nextCall = 0;
  std::vector<std::string> before;
  long quitMicros = 0;
  const int kills = static_cast<int>(12 * rounds);
  for (int run = 0; run <= kills; ++run) {
    TerminalSession session(sessionOptions());
    session.start();
    toMainScreen(session);
    if (HasFatalFailure()) return;
    int firstSent = shownSentNumber(session);
    std::vector<std::string> calls = {callNumber(nextCall), callNumber(nextCall + 1)};
    nextCall += 2;
    session.send(calls[0] + " 1\r" + calls[1] + " 2\r");
    ASSERT_TRUE(session.waitFor([&] { return shownSentNumber(session) == firstSent + 2; }))
        << session.screenText();
    session.sendAlt('x');
    ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
    session.settle(10);
    Clock::time_point start = Clock::now();
    session.send("y");
    if (run == 0) {
      ASSERT_TRUE(session.waitExit().exitedWith(0));
      quitMicros = microsSince(start);
    } else {
      ExitStatus status = killAfter(session, randomMicros(quitMicros * 5 / 4));
      ++tally.kills;
      if (status.killedBy(SIGKILL))
        ++tally.inside;
      else
        EXPECT_TRUE(status.exitedWith(0)) << status.describe();
    }

    LogContent log = readLog(read(kLogName));
    ASSERT_EQ(log.problem, "") << "run " << run;
    ASSERT_EQ(log.identities.size(), before.size() + calls.size()) << "run " << run;
    for (std::size_t i = 0; i < before.size(); ++i)
      if (log.identities[i] != before[i]) ++tally.lost;
    for (std::size_t i = 0; i < calls.size(); ++i)
      if (log.identities[before.size() + i].substr(29, 12) != padded(calls[i], 12)) ++tally.lost;
    Lines ini = fileLines(read("ZT_KORI.ini"));
    EXPECT_EQ(ini.problem, "") << "run " << run;
    ASSERT_EQ(ini.lines.size(), 4u) << "run " << run;
    EXPECT_EQ(ini.lines[0], kOwnCall);
    // The exports of the finished log: whole (old or new) or not there yet.
    if (exists("UA3KILL.cbr")) {
      std::string cabrillo = read("UA3KILL.cbr");
      EXPECT_TRUE(cabrillo.starts_with("START-OF-LOG: 3.0\r\n")) << "run " << run;
      EXPECT_TRUE(cabrillo.ends_with("END-OF-LOG:\r\n")) << "run " << run;
    }
    if (exists("UA3KILL.adi")) {
      EXPECT_TRUE(read("UA3KILL.adi").ends_with("<EOR>\r\n")) << "run " << run;
    }
    before = log.identities;
  }
  std::printf("crash: quitting takes %ld us\n", quitMicros);
  report(tally);
}

// Alt+T, a change to message 1, Enter: Texts.lst is rewritten whole.
TEST_F(CrashSuite, KillsWhileSavingTheMessagesLeaveTheOldOrTheNewTexts) {
  PhaseTally tally{"message save"};
  const std::string shipped = read("Texts.lst");
  std::string saved;  // what a whole save of the change writes
  int oldTexts = 0, newTexts = 0;
  long saveMicros = 0;
  const int kills = static_cast<int>(12 * rounds);
  for (int run = 0; run <= kills; ++run) {
    write("Texts.lst", shipped);
    remove("Texts.lst.tmp");
    TerminalSession session(sessionOptions());
    session.start();
    toMainScreen(session);
    if (HasFatalFailure()) return;
    session.sendAlt('t');
    ASSERT_TRUE(session.waitForText("SENDING TEXTs:")) << session.screenText();
    session.sendText("K");  // message 1 gains a K at its end
    session.settle(20);
    Clock::time_point start = Clock::now();
    session.sendKey(NamedKey::kEnter);
    if (run == 0) {
      ASSERT_TRUE(session.waitFor([&] {
        return session.screenText().find("SENDING TEXTs:") == std::string::npos;
      })) << session.screenText();
      saveMicros = microsSince(start);
      killAfter(session, 0);
      saved = read("Texts.lst");
      ASSERT_NE(saved, shipped);
      ASSERT_NE(saved.find("F1:  TEST $ $K\r\n"), std::string::npos) << saved;
    } else {
      ExitStatus status = killAfter(session, randomMicros(saveMicros * 5 / 4));
      ASSERT_TRUE(status.killedBy(SIGKILL)) << status.describe();
      ++tally.kills;
      if (exists("Texts.lst.tmp")) ++tally.inside;
    }
    std::string texts = read("Texts.lst");
    Lines lines = fileLines(texts);
    EXPECT_EQ(lines.problem, "") << "run " << run;
    EXPECT_EQ(lines.lines.size(), 18u) << "run " << run;
    EXPECT_TRUE(texts == shipped || texts == saved) << "run " << run << ": " << texts;
    if (run > 0) ++(texts == saved ? newTexts : oldTexts);
  }
  std::printf("crash: saving the messages takes %ld us; %d kills left the old texts, %d the new\n",
              saveMicros, oldTexts, newTexts);
  report(tally);
}

}  // namespace
}  // namespace kori::testing
