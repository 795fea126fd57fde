// SPDX-License-Identifier: GPL-3.0-or-later
// Keys a message of about a minute on the real clock into the trace key line
// and compares every line change with the ideal schedule: element lengths,
// the 1-unit element gaps, the 3-unit character gaps, the 6-unit word gaps,
// how late each edge comes, and the drift of the end. The program's own
// terminal and waits are used: this process runs itself on a pseudo-terminal.
// Then the 20 ms unit again under a background load (a busy process per CPU,
// as a parallel build), once at the normal priority and once with the keying
// priority the program takes where the system allows it.
//
//   bench_cw_timing [SECONDS]   each message about SECONDS long (60)
//
// Goals: median error below 0.1 ms, maximum below 1 ms, end drift below 1 ms.
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "contest/contest_state.h"
#include "cw/keyer.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "platform/linux/key_lines/trace_format.h"
#include "platform/linux/linux_platform.h"
#include "platform/linux/process/keying_priority.h"
#include "ui/sending_keys.h"

namespace {

using namespace kori;

constexpr char kTraceFile[] = "timing.trace";
constexpr std::int64_t kPttDelayMs = 50;
double targetSeconds = 60;

using TraceLine = platform::TraceRecord;

// A pseudo-terminal in front of stdin and stdout, drained by a thread, so the
// platform runs its real terminal code without a terminal in front of the bench.
class OwnTerminal {
 public:
  bool open() {
    savedOut_ = ::dup(STDOUT_FILENO);
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0) return false;
    int slave = ::open(::ptsname(master_), O_RDWR | O_NOCTTY);
    if (slave < 0) return false;
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ::ioctl(slave, TIOCSWINSZ, &size);
    ::dup2(slave, STDIN_FILENO);
    ::dup2(slave, STDOUT_FILENO);
    ::close(slave);
    drain_ = std::thread([this] {
      char buffer[4096];
      while (!stop_) {
        pollfd output{master_, POLLIN, 0};
        if (::poll(&output, 1, 50) > 0 && ::read(master_, buffer, sizeof buffer) <= 0) break;
      }
    });
    return true;
  }
  // What the bench prints goes to the stdout it was started with.
  int out() const { return savedOut_; }
  void close() {
    stop_ = true;
    if (drain_.joinable()) drain_.join();
    ::close(master_);
  }

 private:
  int savedOut_ = -1;
  int master_ = -1;
  std::atomic<bool> stop_{false};
  std::thread drain_;
};

int units(char character) {
  if (character == ' ') return 3;
  int total = 2;
  for (char element : cw::morsePattern(character)) total += (element - '0') + 1;
  return total;
}

// Calls and numbers repeated up to a minute; rich in dashes, so a minute at
// 20 ms fits the 255 characters a message holds.
std::string messageFor(int unitMs) {
  const char* words[] = {"CQ", "QQ0XYZ", "599", "0190", "QQ3ABC", "0079", "73", "QQ9JYQ"};
  std::string text;
  double seconds = static_cast<double>(kPttDelayMs) / 1000;
  for (std::size_t i = 0;; ++i) {
    std::string word = std::string(words[i % std::size(words)]) + " ";
    if (text.size() + word.size() > 250 || seconds >= targetSeconds) break;
    for (char character : word) seconds += units(character) * unitMs / 1000.0;
    text += word;
  }
  return text;
}

std::vector<TraceLine> readTrace(std::size_t skipLines) {
  std::ifstream input(kTraceFile);
  std::vector<TraceLine> lines;
  std::string line;
  for (std::size_t n = 0; std::getline(input, line); ++n) {
    if (n < skipLines) continue;
    if (std::optional<TraceLine> parsed = platform::parseTraceLine(line)) lines.push_back(*parsed);
  }
  return lines;
}

struct Errors {
  explicit Errors(const char* errorsName) : name(errorsName) {}
  const char* name;
  std::vector<double> micros;
  void add(double value) { micros.push_back(std::fabs(value)); }
  double median() {
    if (micros.empty()) return 0;
    std::sort(micros.begin(), micros.end());
    return micros[micros.size() / 2];
  }
  double max() const {
    return micros.empty() ? 0 : *std::max_element(micros.begin(), micros.end());
  }
};

// The ideal edges of the text from the PTT edge: each an expected time and state.
std::vector<TraceLine> idealEdges(const std::string& text, std::int64_t pttAt, int unitMs) {
  std::vector<TraceLine> edges;
  std::int64_t unit = unitMs * 1000LL;
  std::int64_t at = pttAt + kPttDelayMs * 1000;
  for (char character : text) {
    if (character == ' ') {
      at += 3 * unit;
      continue;
    }
    for (char element : cw::morsePattern(character)) {
      edges.push_back({at, "KEY"});
      at += (element - '0') * unit;
      edges.push_back({at, "PTT"});
      at += unit;
    }
    at += 2 * unit;
  }
  edges.push_back({at, "IDLE"});
  return edges;
}

// A busy process per CPU at the normal priority, ended by their PIDs.
class BackgroundLoad {
 public:
  void start() {
    unsigned count = std::max(1u, std::thread::hardware_concurrency());
    for (unsigned i = 0; i < count; ++i) {
      pid_t child = ::fork();
      if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL, 0, 0, 0);
        // Arithmetic and a walk over 8 MB, so caches are shared too.
        std::vector<unsigned char> memory(8 << 20);
        for (std::size_t n = 0;; n += 4096) memory[n % memory.size()] += 1;
      }
      if (child > 0) children_.push_back(child);
    }
  }
  void stop() {
    for (pid_t child : children_) ::kill(child, SIGKILL);
    for (pid_t child : children_) ::waitpid(child, nullptr, 0);
    children_.clear();
  }
  std::size_t size() const { return children_.size(); }

 private:
  std::vector<pid_t> children_;
};

// Keeps the calling thread from a real-time priority for as long as it
// lives: CAP_SYS_NICE leaves its effective set (capabilities are per thread)
// and the process's RLIMIT_RTPRIO is 0 until restore().
class NormalPriorityOnly {
 public:
  NormalPriorityOnly() {
    ::getrlimit(RLIMIT_RTPRIO, &saved_);
    rlimit none{0, saved_.rlim_max};
    ::setrlimit(RLIMIT_RTPRIO, &none);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) == 0) {
      data[0].effective &= ~(1u << CAP_SYS_NICE);
      ::syscall(SYS_capset, &header, data);
    }
  }
  void restore() { ::setrlimit(RLIMIT_RTPRIO, &saved_); }

 private:
  rlimit saved_{};
};

// The machine's own figure: how late bare absolute-deadline sleeps wake.
void measureBareSleeps(FILE* out) {
  Errors late("bare sleeps");
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  std::int64_t start = now.tv_sec * 1000000000LL + now.tv_nsec;
  for (int i = 1; i <= 1000; ++i) {
    std::int64_t deadline = start + i * 5000000LL;
    timespec until{static_cast<time_t>(deadline / 1000000000LL),
                   static_cast<long>(deadline % 1000000000LL)};
    while (::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    late.add(static_cast<double>(now.tv_sec * 1000000000LL + now.tv_nsec - deadline) / 1000);
  }
  std::fprintf(
      out, "machine: 1000 bare absolute sleeps of 5 ms wake late by median %.3f ms, max %.3f ms\n",
      late.median() / 1000, late.max() / 1000);
}

bool measure(const char* label, int unitMs, std::size_t& traceLinesSeen, FILE* out) {
  contest::state.dotLength = static_cast<std::uint16_t>(unitMs);
  contest::state.pttDelay = kPttDelayMs;
  contest::state.halfBaud = false;
  std::string text = messageFor(unitMs);
  cw::sendMessage(text, ui::sendingHost());
  const bool realTime = !platform::keyingPriorityRefused();

  std::vector<TraceLine> trace = readTrace(traceLinesSeen);
  traceLinesSeen += trace.size();
  if (trace.empty() || trace.front().state != "PTT") {
    std::fprintf(out, "%sunit %d ms: no trace of the message in %s\n", label, unitMs, kTraceFile);
    return false;
  }
  std::vector<TraceLine> actual(trace.begin() + 1, trace.end());
  std::vector<TraceLine> ideal = idealEdges(text, trace.front().micros, unitMs);
  if (actual.size() != ideal.size()) {
    std::fprintf(out, "%sunit %d ms: %zu line changes, %zu expected\n", label, unitMs,
                 actual.size(), ideal.size());
    return false;
  }
  Errors elements("elements"), elementGaps("1-unit gaps"), characterGaps("3-unit gaps"),
      wordGaps("6-unit gaps"), lateness("edge times");
  std::int64_t unit = unitMs * 1000LL;
  for (std::size_t i = 0; i < actual.size(); ++i) {
    if (actual[i].state != ideal[i].state) {
      std::fprintf(out, "%sunit %d ms: change %zu is %s, %s expected\n", label, unitMs, i,
                   actual[i].state.c_str(), ideal[i].state.c_str());
      return false;
    }
    lateness.add(static_cast<double>(actual[i].micros - ideal[i].micros));
    if (i + 1 >= actual.size() || ideal[i + 1].state == "IDLE") continue;
    std::int64_t wanted = ideal[i + 1].micros - ideal[i].micros;
    double error = static_cast<double>((actual[i + 1].micros - actual[i].micros) - wanted);
    if (ideal[i].state == "KEY") {
      elements.add(error);
    } else if (wanted == unit) {
      elementGaps.add(error);
    } else if (wanted == 3 * unit) {
      characterGaps.add(error);
    } else {
      wordGaps.add(error);
    }
  }
  double seconds = static_cast<double>(actual.back().micros - trace.front().micros) / 1e6;
  double drift = static_cast<double>((actual.back().micros - trace.front().micros) -
                                     (ideal.back().micros - trace.front().micros));
  std::fprintf(out, "%sunit %d ms: %zu characters, %.3f s from PTT to idle, %s priority\n", label,
               unitMs, text.size(), seconds, realTime ? "keying" : "normal");
  for (Errors* errors : {&elements, &elementGaps, &characterGaps, &wordGaps, &lateness})
    std::fprintf(out, "  %-12s %5zu   median %.3f ms   max %.3f ms\n", errors->name,
                 errors->micros.size(), errors->median() / 1000, errors->max() / 1000);
  std::fprintf(out, "  end drift    %.3f ms\n", drift / 1000);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc > 1) targetSeconds = std::max(1.0, std::atof(argv[1]));
  char folder[] = "/tmp/zt-kori-cw-timing-XXXXXX";
  if (::mkdtemp(folder) == nullptr) return 1;
  fs::current_path(folder);
  // Only the trace line is ever keyed.
  std::ofstream("Ports.lst") << "COM1 trace:" << kTraceFile
                             << "\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\nLPT2 none\n";
  ::setenv("TERM", "xterm-256color", 1);

  OwnTerminal terminal;
  if (!terminal.open()) return 1;
  FILE* out = ::fdopen(terminal.out(), "w");
  platform::LinuxPlatform host;
  if (int error = host.start()) {
    std::fprintf(out, "cannot start the platform (error %d)\n", error);
    return 1;
  }
  platform::install(&host);
  cw::initMorseTable();
  cw::openKeyer(1);

  std::size_t traceLinesSeen = readTrace(0).size();
  std::fprintf(out, "CW timing on the real clock into the trace key line\n");
  bool ok = true;
  // Each pass keys on a thread of its own: the keying priority is per thread.
  auto pass = [&](const char* label, int unitMs, bool normalOnly) {
    std::thread keyer([&] {
      std::optional<NormalPriorityOnly> normal;
      if (normalOnly) normal.emplace();
      ok = measure(label, unitMs, traceLinesSeen, out) && ok;
      if (normal) normal->restore();
    });
    keyer.join();
  };
  for (int unitMs : {20, 60}) pass("", unitMs, false);
  BackgroundLoad load;
  load.start();
  std::fprintf(out, "under load: %zu busy processes\n", load.size());
  pass("loaded, ", 20, true);
  pass("loaded, ", 20, false);
  load.stop();
  measureBareSleeps(out);
  std::fprintf(out, "goals: median below 0.1 ms, maximum below 1 ms, drift below 1 ms\n");

  host.shutdown();
  terminal.close();
  std::fclose(out);
  fs::current_path("/");
  fs::remove_all(folder);
  return ok ? 0 : 1;
}
