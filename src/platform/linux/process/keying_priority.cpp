// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/keying_priority.h"

#include <sched.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace kori::platform {

namespace {

// One keying thread; the flags are its own.
thread_local bool held = false;
thread_local bool refused = false;
thread_local bool startedRealTime = false;  // by chrt: left as it was given
bool memoryLocked = false;

// The process's mapped size, from /proc/self/statm's first field.
long long mappedBytes() {
  std::FILE* statm = std::fopen("/proc/self/statm", "re");
  if (statm == nullptr) return -1;
  long long pages = -1;
  if (std::fscanf(statm, "%lld", &pages) != 1) pages = -1;
  std::fclose(statm);
  return pages < 0 ? -1 : pages * ::sysconf(_SC_PAGESIZE);
}

// Pages already touched stay in memory, so a page fault never delays an
// element. Only where the limit covers the whole mapping (root may ignore the
// limit, but must not fault in a sanitizer's reserved terabytes), and never
// more than half the machine.
void lockMemoryOnce() {
  if (memoryLocked) return;
  memoryLocked = true;
  rlimit limit{};
  long long size = mappedBytes();
  if (size < 0 || ::getrlimit(RLIMIT_MEMLOCK, &limit) != 0) return;
  if (limit.rlim_cur != RLIM_INFINITY && static_cast<unsigned long long>(size) > limit.rlim_cur)
    return;
  long long half = static_cast<long long>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGESIZE) / 2;
  if (half <= 0 || size > half) return;
  ::mlockall(MCL_CURRENT);
}

}  // namespace

void keyingPriority(bool keying) {
  if (keying == held || (keying && (refused || startedRealTime))) return;
  sched_param priority{};
  if (keying) {
    // A thread started real-time (chrt) keeps what it was given.
    int policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    if (policy == SCHED_FIFO || policy == SCHED_RR) {
      startedRealTime = true;
      return;
    }
    priority.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
    // Programs the keyer starts (none today) run at the normal policy.
    if (::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &priority) != 0) {
      refused = true;
      return;
    }
    lockMemoryOnce();
  } else {
    ::sched_setscheduler(0, SCHED_OTHER, &priority);
  }
  held = keying;
}

bool keyingPriorityHeld() { return held; }

bool keyingPriorityRefused() { return refused; }

}  // namespace kori::platform
