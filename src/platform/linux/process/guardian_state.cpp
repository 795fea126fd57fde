// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/guardian_state.h"

#include <sys/mman.h>

#include <new>

namespace kori::platform {

namespace {

GuardianState ownState;
GuardianState* current = &ownState;

}  // namespace

GuardianState& guardianState() { return *current; }

bool shareGuardianState() {
  void* page = ::mmap(nullptr, sizeof(GuardianState), PROT_READ | PROT_WRITE,
                      MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (page == MAP_FAILED) return false;
  // Called before anything is armed: a fresh state is the same as ours.
  current = new (page) GuardianState();
  return true;
}

}  // namespace kori::platform
