// SPDX-License-Identifier: GPL-3.0-or-later
// Peak memory of zt-kori in a contest of 4000 QSOs: the real program replays
// a 4000-QSO log at start-up, then waits at its main screen; its peak resident
// set (VmHWM) is read from /proc. Goal: under 5 MB.
//
// The same run measures a start with no log, so what the QSOs add is told
// apart from what the program and its libraries take anyway, and lists the
// mappings that hold the most of the resident set; and a start with the 4000
// QSOs and a MASTER.SCP of 60,000 known calls, whose goal is at most 3 MB
// more than the start without it.
// Usage: bench_peak_memory [seconds at the main screen]   (5 without an argument)
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "contest_log.h"
#include "e2e/terminal_session.h"
#include "known_calls_file.h"

namespace {

using kori::testing::TerminalSession;

constexpr char kOwnCall[] = "QQ9XYZ";

struct Memory {
  bool mainScreen = false;
  long peak = 0;  // kB, VmHWM
  long resident = 0;
  long anonymous = 0;
  long fileBacked = 0;
  long proportional = 0;  // kB, Pss: shared pages divided among their users
  long guardianProportional = 0;  // kB, the guardian's Pss
  std::vector<std::pair<long, std::string>> mappings;  // kB resident, name
  std::string results;
};

// Resident kB of each mapped file (and [heap], [stack], anonymous) from smaps.
std::vector<std::pair<long, std::string>> residentByMapping(pid_t pid) {
  std::ifstream smaps("/proc/" + std::to_string(pid) + "/smaps");
  std::map<std::string, long> byName;
  std::string name;
  for (std::string line; std::getline(smaps, line);) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') < line.find(' ')) {
      std::istringstream fields(line);
      std::string range, perms, offset, device, inode;
      fields >> range >> perms >> offset >> device >> inode;
      std::getline(fields >> std::ws, name);
      if (name.empty()) name = "[anonymous]";
      name = name.substr(name.rfind('/') + 1);
    } else if (line.rfind("Rss:", 0) == 0) {
      byName[name] += std::atol(line.c_str() + 4);
    }
  }
  std::vector<std::pair<long, std::string>> sorted;
  for (const auto& [mapping, kilobytes] : byName) sorted.emplace_back(kilobytes, mapping);
  std::sort(sorted.rbegin(), sorted.rend());
  return sorted;
}

long rollupKilobytes(pid_t pid, const std::string& field) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  for (std::string line; std::getline(rollup, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return -1;
}

Memory measure(int qsos, int idleSeconds, bool knownCalls = false) {
  Memory memory;
  TerminalSession session;
  kori::bench::prepareFolder(session, kOwnCall);
  if (knownCalls) session.writeFile("MASTER.SCP", kori::bench::knownCallsFile());
  if (qsos > 0) kori::bench::writeContestLog(session.workDir(), kOwnCall, {qsos, 1800});
  session.start();
  memory.mainScreen =
      session.waitForText("KORI_TEST") && session.pressEnterUntil(kori::bench::kMainScreenText);
  session.settle(200);
  memory.results = session.textAt(24, 54, 22);
  // A few keystrokes and the help panel, as in use.
  session.sendText("DL1");
  session.sendAlt('h');
  session.sendAlt('h');
  session.settle(100);
  for (int i = 0; i < 3; ++i) session.send("\x7f");
  session.settle(idleSeconds * 1000, idleSeconds * 1000);
  pid_t pid = session.programPid();  // not its guardian
  if (pid != session.pid()) memory.guardianProportional = rollupKilobytes(session.pid(), "Pss");
  memory.peak = kori::bench::statusKilobytes(pid, "VmHWM");
  memory.resident = kori::bench::statusKilobytes(pid, "VmRSS");
  memory.anonymous = kori::bench::statusKilobytes(pid, "RssAnon");
  memory.fileBacked = kori::bench::statusKilobytes(pid, "RssFile");
  memory.proportional = rollupKilobytes(pid, "Pss");
  memory.mappings = residentByMapping(pid);
  kori::bench::quit(session);
  return memory;
}

void printMemory(const char* label, const Memory& memory) {
  std::printf(
      "  %-20s peak %5ld kB   now %5ld kB (anonymous %5ld kB, files %5ld kB; Pss %5ld kB)%s\n",
      label, memory.peak, memory.resident, memory.anonymous, memory.fileBacked, memory.proportional,
      memory.mainScreen ? "" : "   MAIN SCREEN NOT REACHED");
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 5;
  if (seconds <= 0) seconds = 5;
  Memory contest = measure(4000, seconds);
  Memory empty = measure(0, seconds);
  Memory known = measure(4000, seconds, true);

  std::printf("peak memory of the real program at its main screen after %d s\n", seconds);
  printMemory("4000 QSOs replayed", contest);
  std::printf("  %-22s %s\n", "  results row:", contest.results.c_str());
  std::printf("  its guardian beside it: Pss %ld kB\n", contest.guardianProportional);
  printMemory("no log", empty);
  std::printf("  the 4000 QSOs add %ld kB to the peak\n", contest.peak - empty.peak);
  std::printf("  goal: peak under 5 MB (5120 kB)\n");
  printMemory("4000 QSOs, MASTER.SCP", known);
  std::printf("  the %zu known calls add %ld kB to the peak (goal: at most 3072 kB)\n",
              kori::bench::kWorldwideKnownCalls, known.peak - contest.peak);
  std::printf("  largest resident mappings with 4000 QSOs:\n");
  for (std::size_t i = 0; i < contest.mappings.size() && i < 8; ++i)
    std::printf("    %6ld kB  %s\n", contest.mappings[i].first, contest.mappings[i].second.c_str());
  std::printf("figure: peak %ld kB; with 60,000 known calls %ld kB, %ld kB more\n", contest.peak,
              known.peak, known.peak - contest.peak);
  return contest.mainScreen && empty.mainScreen && known.mainScreen ? 0 : 1;
}
