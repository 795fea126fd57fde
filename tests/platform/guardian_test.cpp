// SPDX-License-Identifier: GPL-3.0-or-later
// The guardian and its program proper in a process tree of the test's own:
// a descriptor the program arms is held by the guardian until the program
// takes it back, and is gone from the guardian when that call returns (so
// the program's own close is the device's last); the program's end is the
// guardian's.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <string>
#include <thread>

#include "platform/linux/process/guardian.h"
#include "platform/linux/process/signal_idle.h"
#include "support/program_fixture.h"

namespace kori::platform {
namespace {

// Runs body as the program proper under a guardian; the guardian's status.
int underGuardian(const std::function<int()>& body) {
  pid_t outer = ::fork();
  if (outer == 0) {
    startGuardian();  // the guardian never comes back from it
    ::_exit(body());
  }
  int status = -1;
  ::waitpid(outer, &status, 0);
  return status;
}

// Whether the process holds a descriptor of the file.
bool holds(pid_t pid, const struct stat& file) {
  std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  DIR* list = ::opendir(folder.c_str());
  if (list == nullptr) return false;
  bool found = false;
  while (const dirent* entry = ::readdir(list)) {
    struct stat info {};
    if (entry->d_name[0] != '.' && ::stat((folder + "/" + entry->d_name).c_str(), &info) == 0 &&
        info.st_dev == file.st_dev && info.st_ino == file.st_ino)
      found = true;
  }
  ::closedir(list);
  return found;
}

class GuardianTest : public testing::ProgramTest {};

TEST_F(GuardianTest, AnArmedDescriptorIsHeldUntilTakenBack) {
  writeFile("line.trace", "");
  int status = underGuardian([] {
    int fd = ::open("line.trace", O_WRONLY | O_CLOEXEC);
    struct stat file {};
    if (fd < 0 || ::fstat(fd, &file) != 0) return 10;
    if (holds(::getppid(), file)) return 11;  // nothing handed yet
    armSignalIdle(SignalIdleKind::Trace, fd, monotonicMicros(), 0);
    bool held = false;
    for (int tries = 0; tries < 1000 && !held; ++tries) {
      held = holds(::getppid(), file);
      if (!held) ::usleep(1000);
    }
    if (!held) return 12;
    // A guardian slow to answer (stopped for 100 ms) is waited for.
    pid_t guardian = ::getppid();
    ::kill(guardian, SIGSTOP);
    std::thread later([guardian] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      ::kill(guardian, SIGCONT);
    });
    disarmSignalIdle();
    bool stillHeld = holds(guardian, file);
    later.join();
    if (stillHeld) return 13;
    ::close(fd);
    return 7;
  });
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 7) << "10-13: see the body; else not the program's exit code";
  EXPECT_EQ(readFile("line.trace"), "") << "a line taken back is left alone";
}

TEST_F(GuardianTest, AKilledProgramsKeyedTraceGetsItsIdleLineAndItsSignalIsTheGuardians) {
  writeFile("line.trace", "");
  int status = underGuardian([] {
    int fd = ::open("line.trace", O_WRONLY | O_CLOEXEC);
    if (fd < 0) return 10;
    armSignalIdle(SignalIdleKind::Trace, fd, monotonicMicros(), 0);
    noteTraceIdle(false);
    ::raise(SIGKILL);
    return 11;
  });
  ASSERT_TRUE(WIFSIGNALED(status)) << status;
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  std::string trace = readFile("line.trace");
  EXPECT_EQ(trace.substr(trace.find(' ')), " IDLE 00\n") << trace;
}

}  // namespace
}  // namespace kori::platform
