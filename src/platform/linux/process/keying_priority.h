// SPDX-License-Identifier: GPL-3.0-or-later
// A real-time priority for the thread that keys the line: under a loaded
// machine a normal thread wakes late from its deadline, and an element with
// it. Taken only where the system allows it (RLIMIT_RTPRIO above 0, or
// CAP_SYS_NICE); elsewhere nothing changes.
#pragma once

namespace kori::platform {

// keying true: the calling thread runs SCHED_FIFO at the lowest real-time
// priority (and the process's memory is locked once, where RLIMIT_MEMLOCK
// covers it); false: back to the normal policy. Only changes make a system
// call; a refused priority is not asked for again, and a thread that already
// runs a real-time policy is left as it is.
void keyingPriority(bool keying);

// Whether the calling thread runs at the keying priority now.
bool keyingPriorityHeld();
// Whether the system refused it to the calling thread, which then keys at
// the normal policy.
bool keyingPriorityRefused();

}  // namespace kori::platform
