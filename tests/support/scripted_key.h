// SPDX-License-Identifier: GPL-3.0-or-later
// A scripted key for the key-table tests: a character, or an extended key by
// its scan code.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace kori::testing {

struct K {
  K(char c) : key{false, static_cast<std::uint8_t>(c)} {}  // NOLINT
  static K ext(std::uint8_t scanCode) {
    K k(0);
    k.key = {true, scanCode};
    return k;
  }
  platform::Key key;
};

}  // namespace kori::testing
