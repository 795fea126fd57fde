// SPDX-License-Identifier: GPL-3.0-or-later
// One call-field keystroke on the real zt-kori with a full dupe table, end to
// end: the program replays a log of 2499 different calls at start-up (2499
// entries and the sentinel), then each key goes through the pseudo-terminal,
// the program's read, edit, partial-call search over the whole table and
// screen update, and back into the terminal emulator, until the emulated
// screen shows the new call field with the cursor after it.
// Goals: under 200 us a keystroke; under 64 bytes for a plain character.
//
// The same run times a child that only echoes a byte to the terminal, so the
// part of the figure that the pseudo-terminal and the emulator take is known,
// and the program again with a MASTER.SCP of 60,000 known calls, whose
// keystrokes are given as a ratio to the ones without it, and with the
// still-to-work list on, whose keys are given as a ratio to the list off (the
// list fills the grid each time the field is emptied; it holds the logged
// calls of the tours before the clock's, none in the hour's first ten minutes).
//
// Then calls typed at 20 ms a key with no keyer, against the same typed
// while messages go to the rig's keyer through rigctld answering each
// request in 1 s (a loopback proxy holds its replies once the rig is open),
// as a ratio of the medians; given another zt-kori binary, the same for it
// in the same run.
// Usage: bench_keystroke_e2e [rounds [other-zt-kori]]   (400 without an argument)
#include <termios.h>
#include <unistd.h>

#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "contest_log.h"
#include "e2e/terminal_session.h"
#include "known_calls_file.h"
#include "support/daemon_process.h"
#include "support/delay_proxy.h"

namespace {

using kori::testing::TerminalSession;
using Clock = std::chrono::steady_clock;

constexpr char kOwnCall[] = "QQ9XYZ";
constexpr int kLoggedCalls = 2499;
constexpr int kEntryRow = 23;
constexpr int kCallColumn = 17;
constexpr int kCallWidth = 13;
constexpr char kBackspace = '\x7f';

double microsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::micro>(Clock::now() - start).count();
}

// The keys of one round and the call field after each: a text no logged call
// holds (the grid stays empty: plain characters), and one that most calls of
// a prefix hold (the grid is redrawn).
struct Round {
  const char* keys;
  bool gridChanges;
};
constexpr Round kRounds[] = {
    {"Q9ABCD\x7f\x7f\x7f\x7f\x7f\x7f", false},
    {"DL1AB\x7f\x7f\x7f\x7f\x7f", true},
};

struct Samples {
  std::vector<double> plain;       // a search ran, the grid stayed as it was
  std::vector<double> grid;        // a search ran and the grid changed
  std::vector<double> unsearched;  // under two characters: no search
  std::vector<double> emptied;     // the field emptied: the still-to-work list if on
};

bool waitForField(TerminalSession& session, const std::string& field, int timeoutMs = 2000) {
  std::string wanted = field;
  wanted.resize(kCallWidth, ' ');
  int cursor = kCallColumn + static_cast<int>(field.size());
  return session.waitFor(
      [&] {
        return session.cursorColumn() == cursor && session.cursorRow() == kEntryRow &&
               session.textAt(kEntryRow, kCallColumn, kCallWidth) == wanted;
      },
      timeoutMs);
}

// How the keys are typed: as soon as the one before shows, or at an
// operator's pace with a message key before each call.
struct Typing {
  bool messages = false;  // F1 ("TEST $ $") first: the keys go in while it is sent
  std::chrono::milliseconds pace{0};
  int timeoutMs = 2000;
};

bool timeRounds(TerminalSession& session, int rounds, Samples& samples, const Typing& typing = {}) {
  std::string field;
  for (int round = 0; round < rounds; ++round) {
    for (const Round& plan : kRounds) {
      if (typing.messages) session.sendKey(TerminalSession::NamedKey::kF1);
      auto due = Clock::now();
      for (const char* key = plan.keys; *key != 0; ++key) {
        if (*key == kBackspace) {
          field.pop_back();
        } else {
          field.push_back(*key);
        }
        // A key that showed late does not push the next one back.
        while (Clock::now() < due) session.pump(1);
        due += typing.pace;
        auto sent = Clock::now();
        session.send(std::string(1, *key));
        if (!waitForField(session, field, typing.timeoutMs)) {
          std::printf("the call field did not show \"%s\":\n%s", field.c_str(),
                      session.screenText().c_str());
          return false;
        }
        double micros = microsSince(sent);
        if (field.empty()) samples.emptied.push_back(micros);
        if (field.size() < 2) {
          samples.unsearched.push_back(micros);
        } else {
          (plan.gridChanges ? samples.grid : samples.plain).push_back(micros);
        }
      }
    }
  }
  return true;
}

// Bytes the program sends for one key, counted once its output has settled.
std::size_t bytesForKey(TerminalSession& session, char key, std::string* shown = nullptr) {
  session.settle(30);
  session.markOutput();
  session.send(std::string(1, key));
  session.settle(30);
  if (shown != nullptr) *shown = session.outputSinceMark();
  return session.bytesSinceMark();
}

std::string printable(const std::string& bytes) {
  std::string text;
  for (unsigned char c : bytes) {
    if (c == 0x1b) {
      text += "\\e";
    } else if (c < 0x20 || c >= 0x7f) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02x", c);
      text += hex;
    } else {
      text += static_cast<char>(c);
    }
  }
  return text;
}

// A child that puts its terminal in raw mode and echoes each byte into the
// call field's first cell: what any program pays for the round trip.
int echoChild() {
  termios modes{};
  ::tcgetattr(STDIN_FILENO, &modes);
  ::cfmakeraw(&modes);
  ::tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  const char ready[] = "\033[2J\033[1;1Hready";
  if (::write(STDOUT_FILENO, ready, sizeof ready - 1) < 0) return 1;
  for (char c; ::read(STDIN_FILENO, &c, 1) == 1 && c != 'q';) {
    char frame[] = "\033[23;17Hx";
    frame[sizeof frame - 2] = c;
    if (::write(STDOUT_FILENO, frame, sizeof frame - 1) < 0) return 1;
  }
  return 0;
}

std::vector<double> harnessRoundTrips(int count) {
  TerminalSession::Options options;
  options.childMain = echoChild;
  TerminalSession session(options);
  session.start();
  std::vector<double> micros;
  if (!session.waitForText("ready")) return micros;
  for (int i = 0; i < count; ++i) {
    std::string key(1, static_cast<char>('A' + i % 26));
    auto sent = Clock::now();
    session.send(key);
    if (!session.waitForTextAt(kEntryRow, kCallColumn, key, 2000)) break;
    micros.push_back(microsSince(sent));
  }
  session.send("q");
  session.waitExit();
  return micros;
}

void printSpread(const char* label, const std::vector<double>& micros) {
  kori::bench::Spread spread = kori::bench::spreadOf(micros);
  std::printf("  %-34s %5zu   median %6.1f us   p90 %6.1f us   max %7.1f us\n", label,
              micros.size(), spread.median, spread.p90, spread.max);
}

// One program's run: its keystrokes and the bytes of two of them.
struct ProgramRun {
  Samples samples;
  std::string sums;
  unsigned dupeEntries = 0;
  std::size_t plain = 0;
  std::string plainBytes;
  std::size_t gridFill = 0;
  std::string underGrid;  // row 13 on the main screen
};

bool runProgram(int rounds, bool knownCalls, ProgramRun& run) {
  TerminalSession session;
  kori::bench::prepareFolder(session, kOwnCall);
  if (knownCalls) session.writeFile("MASTER.SCP", kori::bench::knownCallsFile());
  kori::bench::writeContestLog(session.workDir(), kOwnCall, {kLoggedCalls, kLoggedCalls});
  run.dupeEntries = kori::scoring::liveScore.dupes.count();
  session.start();
  if (!session.waitForText("KORI_TEST") || !session.pressEnterUntil(kori::bench::kMainScreenText)) {
    std::printf("the main screen was not reached:\n%s", session.screenText().c_str());
    return false;
  }
  session.settle(200);
  run.sums = session.textAt(24, 54, 22);

  // A first letter, so the timed keys start from a warm program.
  Samples warmUp;
  if (!timeRounds(session, 5, warmUp)) return false;
  if (!timeRounds(session, rounds, run.samples)) return false;

  session.send("Q9");
  waitForField(session, "Q9");
  run.plain = bytesForKey(session, 'A', &run.plainBytes);
  for (int i = 0; i < 3; ++i) session.send(std::string(1, kBackspace));
  waitForField(session, "");
  session.send("D");
  waitForField(session, "D");
  run.gridFill = bytesForKey(session, 'L');
  kori::bench::quit(session);
  return true;
}

// The still-to-work list on and off in one program, round by round (Alt+N
// between them), so the two sets of keys share the machine's moments.
bool runListOnAndOff(int rounds, ProgramRun& on, ProgramRun& off) {
  TerminalSession session;
  kori::bench::prepareFolder(session, kOwnCall);
  // The run mode off, the list on.
  session.writeFile("ZT_KORI.ini", std::string(kOwnCall) + "\r\n1\r\n60\r\n5030\r\n0\r\n1\r\n");
  kori::bench::writeContestLog(session.workDir(), kOwnCall, {kLoggedCalls, kLoggedCalls});
  session.start();
  if (!session.waitForText("KORI_TEST") || !session.pressEnterUntil(kori::bench::kMainScreenText) ||
      !session.waitForText("Still to work: ")) {
    std::printf("the main screen with the list was not reached:\n%s", session.screenText().c_str());
    return false;
  }
  session.settle(200);
  on.underGrid = session.textAt(13, 3, 47);
  while (!on.underGrid.empty() && on.underGrid.back() == ' ') on.underGrid.pop_back();
  Samples warmUp;
  if (!timeRounds(session, 5, warmUp)) return false;
  for (int round = 0; round < rounds; ++round) {
    if (!timeRounds(session, 1, on.samples)) return false;
    session.sendAlt('n');
    if (!session.waitFor([&] { return session.textAt(13, 3, 13) == std::string(13, ' '); }))
      return false;
    if (!timeRounds(session, 1, off.samples)) return false;
    session.sendAlt('n');
    if (!session.waitForText("Still to work: ")) return false;
  }
  kori::bench::quit(session);
  return true;
}

std::vector<double> searchedKeys(const Samples& samples) {
  std::vector<double> searched = samples.plain;
  searched.insert(searched.end(), samples.grid.begin(), samples.grid.end());
  return searched;
}

std::vector<double> allKeys(const Samples& samples) {
  std::vector<double> keys = searchedKeys(samples);
  keys.insert(keys.end(), samples.unsearched.begin(), samples.unsearched.end());
  return keys;
}

// Calls typed at 20 ms a key by a binary: with no keyer, or with COM1 on
// rigctld behind the proxy and a message sent before each call; the texts
// the rig was given, to show it keyed.
struct MessageRun {
  std::vector<double> keys;
  std::size_t rigTexts = 0;
};

bool runDuringMessages(const std::string& binary, bool rig, int rounds, MessageRun& run) {
  kori::testing::DaemonProcess rigctld;
  kori::testing::DelayProxy proxy;
  TerminalSession::Options options;
  options.binary = binary;
  TerminalSession session(options);
  kori::bench::prepareFolder(session, kOwnCall);
  kori::bench::writeContestLog(session.workDir(), kOwnCall, {kLoggedCalls, kLoggedCalls});
  std::string logPath = session.workDir() + "/rigctld.log";
  if (rig) {
    int port = kori::testing::freeLoopbackPort(SOCK_STREAM);
    if (!kori::testing::startRigctld(rigctld, port, logPath) ||
        !proxy.start(port, std::chrono::milliseconds(0))) {
      std::printf("rigctld or its proxy did not start\n");
      return false;
    }
    session.writeFile("Ports.lst", "COM1 rigctld:127.0.0.1:" + std::to_string(proxy.port()) +
                                       "\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\nLPT2 none\n");
  }
  session.start();
  if (!session.waitForText("KORI_TEST") || !session.pressEnterUntil(kori::bench::kMainScreenText)) {
    std::printf("the main screen was not reached:\n%s", session.screenText().c_str());
    return false;
  }
  session.settle(500);
  if (session.screenText().find("Key line") != std::string::npos) {
    std::printf("the keyer did not open:\n%s", session.screenText().c_str());
    return false;
  }
  // Opened at full speed, so that a program that gives up on a slow open
  // is measured too; slow from now on.
  proxy.setDelay(std::chrono::milliseconds(1000));
  Samples samples;
  if (!timeRounds(session, rounds, samples, {rig, std::chrono::milliseconds(20), 10000}))
    return false;
  run.keys = allKeys(samples);
  session.sendKey(TerminalSession::NamedKey::kEsc);
  kori::bench::quit(session);
  if (rig) {
    std::string log = rigctld.log();
    for (std::size_t at = log.find("b 'currVFO'"); at != std::string::npos;
         at = log.find("b 'currVFO'", at + 1))
      ++run.rigTexts;
  }
  return true;
}

// No keyer against the slow rig for one binary; the ratio of the medians.
bool compareDuringMessages(const char* label, const std::string& binary, int rounds) {
  MessageRun none, rig;
  if (!runDuringMessages(binary, false, rounds, none) ||
      !runDuringMessages(binary, true, rounds, rig))
    return false;
  kori::bench::Spread bare = kori::bench::spreadOf(none.keys);
  kori::bench::Spread slow = kori::bench::spreadOf(rig.keys);
  std::printf("calls typed at 20 ms a key, %s\n", label);
  printSpread("no keyer", none.keys);
  printSpread("during messages, rigctld in 1 s", rig.keys);
  std::printf("  texts the rig was given: %zu\n", rig.rigTexts);
  std::printf(
      "figure: %s: median no keyer %.1f us, rigctld 1 s %.1f us (max %.1f us); ratio %.2f\n", label,
      bare.median, slow.median, slow.max, slow.median / bare.median);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int rounds = argc > 1 ? std::atoi(argv[1]) : 400;
  if (rounds <= 0) rounds = 400;

  ProgramRun today, known, listOn, listOff;
  if (!runProgram(rounds, false, today) || !runProgram(rounds, true, known) ||
      !runListOnAndOff(rounds, listOn, listOff))
    return 1;

  std::vector<double> harness = harnessRoundTrips(2000);

  std::vector<double> searched = searchedKeys(today.samples);
  kori::bench::Spread all = kori::bench::spreadOf(searched);
  std::vector<double> searchedKnown = searchedKeys(known.samples);
  kori::bench::Spread withKnown = kori::bench::spreadOf(searchedKnown);
  kori::bench::Spread bare = kori::bench::spreadOf(harness);

  std::printf("call-field keystroke on the real program, end to end through the terminal\n");
  std::printf("  log replayed: %d different calls, dupe table %u entries; results row: %s\n",
              kLoggedCalls, today.dupeEntries, today.sums.c_str());
  printSpread("with a search, all", searched);
  printSpread("  plain (grid unchanged)", today.samples.plain);
  printSpread("  the grid redrawn", today.samples.grid);
  printSpread("under two characters (no search)", today.samples.unsearched);
  printSpread("pty + emulator alone (echo child)", harness);
  std::printf("  the program's share of the median: %.1f us (%.0f %%)\n", all.median - bare.median,
              100.0 * (all.median - bare.median) / all.median);
  std::printf("the same with MASTER.SCP, 60,000 known calls; results row: %s\n",
              known.sums.c_str());
  printSpread("with a search, all", searchedKnown);
  printSpread("  plain (grid unchanged)", known.samples.plain);
  printSpread("  the grid redrawn", known.samples.grid);
  std::printf("  the program's share of the median: %.1f us (%.0f %%)\n",
              withKnown.median - bare.median,
              100.0 * (withKnown.median - bare.median) / withKnown.median);
  std::printf("  ratio of the medians, with known calls to without: %.2f\n",
              withKnown.median / all.median);
  auto everyKey = [](const Samples& samples) {
    std::vector<double> keys = searchedKeys(samples);
    keys.insert(keys.end(), samples.unsearched.begin(), samples.unsearched.end());
    return keys;
  };
  const std::vector<double> allOn = everyKey(listOn.samples), allOff = everyKey(listOff.samples);
  const double listRatio =
      kori::bench::spreadOf(allOn).median / kori::bench::spreadOf(allOff).median;
  const double emptiedRatio = kori::bench::spreadOf(listOn.samples.emptied).median /
                              kori::bench::spreadOf(listOff.samples.emptied).median;
  std::printf("the still-to-work list on and off in one program, round by round; row 13: %s\n",
              listOn.underGrid.c_str());
  printSpread("every key, the list on", allOn);
  printSpread("every key, the list off", allOff);
  printSpread("the field emptied, the list on", listOn.samples.emptied);
  printSpread("the field emptied, the list off", listOff.samples.emptied);
  std::printf("  ratio of the medians, list on to off: every key %.2f, the emptied field %.2f\n",
              listRatio, emptiedRatio);
  std::printf("  goal: under 200 us a keystroke\n");
  std::printf("bytes to the terminal for a plain character: %zu (goal: under 64)\n", today.plain);
  std::printf("  they are: %s\n", printable(today.plainBytes).c_str());
  std::printf("bytes when D becomes DL and the grid fills: %zu\n", today.gridFill);
  std::printf("figure: keystroke median %.1f us, p90 %.1f us, max %.1f us; %zu bytes\n", all.median,
              all.p90, all.max, today.plain);
  std::printf(
      "figure: still-to-work list on, every key's median %.2f of the list off (goal: "
      "within 1.10), the emptied field's %.2f\n",
      listRatio, emptiedRatio);
  std::printf("figure: with 60,000 known calls median %.1f us, p90 %.1f us; ratio %.2f\n",
              withKnown.median, withKnown.p90, withKnown.median / all.median);

  // Fewer rounds: about half a second each at 20 ms a key.
  int messageRounds = std::max(4, rounds / 20);
  if (!compareDuringMessages("this build", ZT_KORI_BINARY, messageRounds)) return 1;
  if (argc > 2 && !compareDuringMessages(argv[2], argv[2], messageRounds)) return 1;
  return 0;
}
