// SPDX-License-Identifier: GPL-3.0-or-later
// The keying thread's real-time priority: held from the line's first PTT to
// its idle, dropped on every way the line stops keying, and where the system
// refuses it nothing changes.
#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "platform/linux/key_lines/key_line_ports.h"
#include "platform/linux/process/keying_priority.h"
#include "support/program_fixture.h"

namespace kori::platform {
namespace {

// Each case runs on a thread of its own: the flags are per thread, and the
// test's own thread never changes policy.
template <typename Body>
void onFreshThread(Body body) {
  std::thread keyer(body);
  keyer.join();
}

bool realTimeAllowed() {
  bool allowed = false;
  onFreshThread([&] {
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    allowed = sched_setscheduler(0, SCHED_FIFO, &priority) == 0;
    priority.sched_priority = 0;
    sched_setscheduler(0, SCHED_OTHER, &priority);
  });
  return allowed;
}

class KeyingPriorityTest : public testing::ProgramTest {
 protected:
  KeyLinePorts ports;
};

TEST_F(KeyingPriorityTest, HeldFromPttToIdleAndDroppedWhenTheLineCloses) {
  if (!realTimeAllowed()) GTEST_SKIP() << "no RLIMIT_RTPRIO and no CAP_SYS_NICE here";
  writeFile("Ports.lst", "COM1 trace:keying.trace\n");
  ports.loadMapping();
  onFreshThread([&] {
    ports.open(1);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER) << "an open line is not yet keyed";
    ports.setLine(LineState::Ptt);
    EXPECT_EQ(sched_getscheduler(0) & ~SCHED_RESET_ON_FORK, SCHED_FIFO);
    sched_param priority{};
    sched_getparam(0, &priority);
    EXPECT_EQ(priority.sched_priority, sched_get_priority_min(SCHED_FIFO)) << "a low priority";
    ports.setLine(LineState::KeyDown);
    ports.setLine(LineState::Ptt);
    EXPECT_TRUE(keyingPriorityHeld());
    ports.setLine(LineState::Idle);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    EXPECT_FALSE(keyingPriorityHeld());
    ports.setLine(LineState::KeyDown);
    ports.close();  // closing while keyed
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
  });
}

TEST_F(KeyingPriorityTest, NoLineNoPriority) {
  writeFile("Ports.lst", "COM1 none\n");
  ports.loadMapping();
  onFreshThread([&] {
    ports.open(1);
    ports.setLine(LineState::Ptt);
    EXPECT_EQ(sched_getscheduler(0), SCHED_OTHER);
    EXPECT_FALSE(keyingPriorityHeld());
  });
}

// Without the limit and the capability (a process of its own, which gives
// up CAP_SYS_NICE) the thread keys at the normal policy.
TEST_F(KeyingPriorityTest, WhereRefusedNothingChanges) {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    rlimit none{0, 0};
    if (::setrlimit(RLIMIT_RTPRIO, &none) != 0) ::_exit(10);
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (::syscall(SYS_capget, &header, data) != 0) ::_exit(11);
    static_assert(CAP_SYS_NICE < 32);
    data[0].effective &= ~(1u << CAP_SYS_NICE);
    data[0].permitted &= ~(1u << CAP_SYS_NICE);
    if (::syscall(SYS_capset, &header, data) != 0) ::_exit(12);
    keyingPriority(true);
    bool unchanged = sched_getscheduler(0) == SCHED_OTHER && !keyingPriorityHeld();
    keyingPriority(false);
    keyingPriority(true);  // asked again: still refused, still nothing
    unchanged = unchanged && sched_getscheduler(0) == SCHED_OTHER && !keyingPriorityHeld();
    ::_exit(unchanged ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace kori::platform
