// SPDX-License-Identifier: GPL-3.0-or-later
// A key read whole: a character, or an extended key with its scan code.
#pragma once

#include <cstdint>

namespace kori::console {

struct TypedKey {
  bool extended = false;  // code is then a scan code
  std::uint8_t code = 0;
};

// Waits for one key; lower-case letters come upper case.
TypedKey readTypedKey();

}  // namespace kori::console
