// SPDX-License-Identifier: GPL-3.0-or-later
// Idle CPU use of zt-kori waiting for a key on its main screen at 80 x 25
// (goal: below 0.05 % of one core), its wake-ups, and the key round trips of
// the quit dialog and of ending.
// Usage: bench_idle_cpu [seconds]   (10 s without an argument)
#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "e2e/terminal_session.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr char kMainScreenText[] = "Alt+H for HELP";
constexpr char kQuitQuestion[] = "Do you really want to quit?";

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct CpuSample {
  long long nanoseconds = 0;  // on-CPU time of every thread
  long long ticks = 0;        // utime + stime, clock ticks
  long long switches = 0;     // context switches: each one a wake-up or preemption
};

long long firstNumber(const std::string& path) {
  std::ifstream file(path);
  long long value = 0;
  file >> value;
  return value;
}

CpuSample sample(pid_t pid) {
  CpuSample cpu;
  std::string taskDir = "/proc/" + std::to_string(pid) + "/task";
  if (DIR* dir = ::opendir(taskDir.c_str())) {
    while (dirent* entry = ::readdir(dir)) {
      if (entry->d_name[0] == '.') continue;
      std::string task = taskDir + "/" + entry->d_name;
      cpu.nanoseconds += firstNumber(task + "/schedstat");
      std::ifstream status(task + "/status");
      for (std::string line; std::getline(status, line);) {
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0 ||
            line.rfind("nonvoluntary_ctxt_switches:", 0) == 0)
          cpu.switches += std::atoll(line.substr(line.find(':') + 1).c_str());
      }
    }
    ::closedir(dir);
  }
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14 || index == 15) cpu.ticks += std::atoll(field.c_str());
    if (index == 15) break;
  }
  return cpu;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
  if (seconds <= 0) seconds = 30;

  kori::testing::TerminalSession session;
  session.writeFile("ZT_KORI.ini", "QQ1ABC\r\n1\r\n60\r\n5030\r\n");
  session.start();
  if (!session.waitForText("KORI_TEST")) {
    std::fprintf(stderr, "the program did not show its banner:\n%s", session.screenText().c_str());
    return 1;
  }
  // Enter walks through the start-up notices and prompts.
  bool mainScreen = session.pressEnterUntil(kMainScreenText);
  session.settle(300);

  session.markOutput();
  // The program proper, and its guardian beside it.
  const pid_t program = session.programPid();
  const pid_t guardian = session.pid();
  CpuSample before = sample(program);
  CpuSample guardianBefore = sample(guardian);
  auto start = Clock::now();
  auto end = start + std::chrono::seconds(seconds);
  while (Clock::now() < end) {
    int left = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
    session.pump(left);
  }
  CpuSample after = sample(program);
  CpuSample guardianAfter = sample(guardian);
  double wall = std::chrono::duration<double>(Clock::now() - start).count();
  double cpuSeconds = static_cast<double>(after.nanoseconds - before.nanoseconds) / 1e9;
  double tickSeconds =
      static_cast<double>(after.ticks - before.ticks) / static_cast<double>(::sysconf(_SC_CLK_TCK));

  std::printf("idle at the key wait of the %s for %.1f s\n",
              mainScreen ? "main screen" : "start-up (main screen not reached)", wall);
  std::printf("  CPU time:        %.3f ms (%.4f %% of one core; goal: below 0.05 %%)\n",
              cpuSeconds * 1e3, 100.0 * cpuSeconds / wall);
  std::printf("  utime+stime:     %.0f ms (clock-tick resolution)\n", tickSeconds * 1e3);
  std::printf("  wake-ups:        %.2f per second\n",
              static_cast<double>(after.switches - before.switches) / wall);
  std::printf("  terminal output: %zu bytes\n", session.bytesSinceMark());
  if (guardian != program)
    std::printf("  its guardian:    %.3f ms CPU, %lld wake-ups\n",
                static_cast<double>(guardianAfter.nanoseconds - guardianBefore.nanoseconds) / 1e6,
                guardianAfter.switches - guardianBefore.switches);

  auto keyAt = Clock::now();
  session.sendAlt('x');
  if (mainScreen && session.waitForText(kQuitQuestion)) {
    std::printf("Alt+X to the quit question shown: %.2f ms\n", millisecondsSince(keyAt));
    session.settle();
    keyAt = Clock::now();
    session.send("Y");
  }
  bool restored = session.waitFor([&] { return !session.alternateScreen(); });
  double restoreMs = millisecondsSince(keyAt);
  kori::testing::ExitStatus status = session.waitExit();
  std::printf("last key to the terminal restored: %.2f ms (%s, %s)\n", restoreMs,
              restored ? "restored" : "not restored", status.describe().c_str());
  return 0;
}
