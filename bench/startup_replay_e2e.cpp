// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up replay on the real zt-kori: the time from Enter at the own-callsign
// prompt to the sent-number prompt on the emulated screen, with a 4000-QSO log
// of that callsign in the working folder (the own entity, the backup, the new
// log written and synced, every QSO rescored, the renames). Goal: under 100 ms.
//
// The same run times a log of one QSO, so the fixed part (file syncs, renames,
// the prompt's redraw) and the part that grows with the log are told apart.
// Usage: bench_startup_replay_e2e [runs]   (10 without an argument)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "contest_log.h"
#include "e2e/terminal_session.h"

namespace {

using kori::testing::TerminalSession;
using Clock = std::chrono::steady_clock;

constexpr char kOwnCall[] = "QQ9XYZ";

struct Replay {
  std::vector<double> milliseconds;
  std::string offered;  // the sent number the prompt offers
  std::uintmax_t logBytes = 0;
  bool ok = true;
};

// Starts the program `runs` times in one folder; each start replays the log
// the one before wrote, which holds the same QSOs.
Replay timeReplays(const kori::bench::LogPlan& plan, int runs) {
  Replay replay;
  char pattern[] = "/tmp/zt-kori-replay-XXXXXX";
  std::string folder = ::mkdtemp(pattern);
  TerminalSession::Options options;
  options.workDir = folder;
  {
    TerminalSession files(options);
    kori::bench::prepareFolder(files, kOwnCall);
  }
  kori::bench::writeContestLog(folder, kOwnCall, plan);
  replay.logBytes = std::filesystem::file_size(folder + "/" + kOwnCall + ".log");

  for (int run = 0; run < runs && replay.ok; ++run) {
    TerminalSession session(options);
    session.start();
    replay.ok = session.waitForText("Any key to continue");
    session.sendKey(TerminalSession::NamedKey::kEnter);
    replay.ok = replay.ok && session.waitForTextAt(3, 2, "  OWN CALLSIGN : ");
    session.settle(50);
    auto pressed = Clock::now();
    session.sendKey(TerminalSession::NamedKey::kEnter);
    replay.ok = replay.ok && session.waitForTextAt(4, 4, "SENT NUMBER  :");
    auto shown = Clock::now();
    replay.milliseconds.push_back(
        std::chrono::duration<double, std::milli>(shown - pressed).count());
    session.settle(50);
    replay.offered = session.textAt(4, 23, 10);
    if (!replay.ok) std::printf("the prompts did not come:\n%s", session.screenText().c_str());
    session.sendAlt('x');  // leaves at the prompt; the replayed log stays
    session.waitExit();
  }
  std::filesystem::remove_all(folder);
  return replay;
}

void printReplay(const char* label, const Replay& replay) {
  kori::bench::Spread spread = kori::bench::spreadOf(replay.milliseconds);
  std::printf("  %-16s %7ju bytes   median %6.2f ms   p90 %6.2f ms   max %6.2f ms   offers %s\n",
              label, replay.logBytes, spread.median, spread.p90, spread.max,
              replay.offered.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 10;
  if (runs <= 0) runs = 10;
  Replay full = timeReplays({4000, 1800}, runs);
  Replay single = timeReplays({1, 1}, runs);
  if (!full.ok || !single.ok) return 1;

  double fullMedian = kori::bench::spreadOf(full.milliseconds).median;
  double singleMedian = kori::bench::spreadOf(single.milliseconds).median;
  std::printf(
      "start-up replay on the real program: own-callsign Enter to the sent-number "
      "prompt, %d starts each\n",
      runs);
  printReplay("4000 QSOs", full);
  printReplay("1 QSO", single);
  std::printf("  the 3999 more QSOs take %.2f ms (%.1f us each); the fixed part %.2f ms\n",
              fullMedian - singleMedian, 1000 * (fullMedian - singleMedian) / 3999, singleMedian);
  std::printf("  goal: under 100 ms for 4000 QSOs\n");
  std::printf("figure: replay median %.2f ms, max %.2f ms\n", fullMedian,
              kori::bench::spreadOf(full.milliseconds).max);
  return 0;
}
