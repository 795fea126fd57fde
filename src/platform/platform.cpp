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

std::string PortNotice::text() const {
  std::string whole = event;
  if (!reason.empty()) whole += ": " + reason;
  if (!target.empty()) whole += (reason.empty() ? ": " : ", ") + target;
  return whole;
}

}  // namespace kori::platform
