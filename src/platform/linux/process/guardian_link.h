// SPDX-License-Identifier: GPL-3.0-or-later
// The line between the program proper and its guardian: a socket pair made
// before the fork. The program hands over each device descriptor it arms
// (SCM_RIGHTS) and takes it back before it closes its own; everything else
// the guardian needs is in the shared guardian state.
#pragma once

#include <cstdint>

namespace kori::platform::guardian {

// One message each way; a hand-over carries the descriptor.
struct Message {
  enum Action : std::uint32_t { Take = 1, Drop = 2, Dropped = 3 };
  std::uint32_t number = 0;  // of the hand-over (Take), or of the drop
  Action action = Take;
};

// The program's end of the pair, from the fork on; -1: no guardian.
void connect(int socket);
// Gives the guardian a copy of fd, replacing the one it held; returns the
// hand-over's number (0 when there is no guardian or the copy did not go).
std::uint32_t handOver(int fd);
// Has the guardian close its copy and waits (at most a fraction of a second)
// until it did, so that the caller's close is the device's last one.
void takeBack();

}  // namespace kori::platform::guardian
