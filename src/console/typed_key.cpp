// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/typed_key.h"

#include "console/console.h"
#include "platform/keys.h"

namespace kori::console {

TypedKey readTypedKey() {
  std::uint8_t code = readKey();
  if (code == 0) return {true, readKey()};
  return {false, static_cast<std::uint8_t>(platform::keys::upperCase(code))};
}

}  // namespace kori::console
