// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/multiplexer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "platform/linux/linux_platform.h"
#include "platform/linux/process/signal_idle.h"

extern char** environ;

namespace kori::platform {
namespace {

// An option's value is a short number: more is not an answer.
constexpr std::size_t kLongestOutput = 64;

// Ends the child by its own id once it had its time, and reaps it.
bool reap(pid_t child, std::int64_t deadline) {
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(child, &status, WNOHANG);
    if (done == child) return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    if (done < 0 && errno != EINTR) return false;
    if (monotonicMicros() >= deadline) {
      ::kill(child, SIGKILL);
      while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
      return false;
    }
    timespec pause{0, 1000000};  // it closed its output: the end is near
    ::nanosleep(&pause, nullptr);
  }
}

}  // namespace

bool runWithTimeLimit(const std::vector<std::string>& command, std::int64_t limitMicros,
                      std::string& output) {
  output.clear();
  if (command.empty()) return false;
  std::int64_t deadline = monotonicMicros() + limitMicros;
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // The program blocks and ignores signals of its own; the child starts clean.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  sigdelset(&all, SIGKILL);  // never handled, so never reset
  sigdelset(&all, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::vector<char*> arguments;
  for (const std::string& word : command) arguments.push_back(const_cast<char*>(word.c_str()));
  arguments.push_back(nullptr);
  pid_t child = -1;
  int spawned =
      ::posix_spawnp(&child, arguments[0], &actions, &attributes, arguments.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  ::close(pipeEnds[1]);
  if (spawned != 0) {
    ::close(pipeEnds[0]);
    return false;
  }
  bool ended = false;
  while (!ended) {
    std::int64_t left = deadline - monotonicMicros();
    if (left <= 0) break;
    pollfd readable{pipeEnds[0], POLLIN, 0};
    int ready = ::poll(&readable, 1, static_cast<int>(std::max<std::int64_t>(1, left / 1000)));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;  // the time left is taken afresh
    char buffer[128];
    ssize_t count = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ended = true;
    } else if (output.size() < kLongestOutput) {
      output.append(buffer, static_cast<std::size_t>(count));
    }
  }
  ::close(pipeEnds[0]);
  bool succeeded = reap(child, ended ? deadline : 0);
  return ended && succeeded && output.size() <= kLongestOutput;
}

int parseOptionValue(const std::string& output) {
  std::size_t digits = std::min(output.find_first_not_of("0123456789"), output.size());
  if (digits == 0 || digits > 9) return -1;  // nothing, or past any sensible value
  std::string_view rest = std::string_view(output).substr(digits);
  if (!rest.empty() && rest != "\n") return -1;
  return std::atoi(output.c_str());
}

Multiplexer findMultiplexer() {
  Multiplexer found;
  const char* sty = std::getenv("STY");
  found.screen = sty != nullptr && *sty != '\0';
  const char* tmux = std::getenv("TMUX");
  if (tmux != nullptr && *tmux != '\0') {
    std::string output;
    if (runWithTimeLimit({"tmux", "show-options", "-sv", "escape-time"}, kMultiplexerQueryMicros,
                         output))
      found.tmuxEscapeTimeMillis = parseOptionValue(output);
  }
  return found;
}

Multiplexer LinuxPlatform::multiplexer() { return findMultiplexer(); }

}  // namespace kori::platform
