// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/platform.h"

#include <cassert>

namespace kori::platform {
namespace {
Platform* installed = nullptr;
}

Platform& current() {
  assert(installed != nullptr);
  return *installed;
}

void install(Platform* platform) { installed = platform; }

}  // namespace kori::platform
