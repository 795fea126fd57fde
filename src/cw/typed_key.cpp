/*
 * Reads one key as one or two console codes: after a 0 the second code is the key, and it is not
 * upper-cased.
 */
#include "cw/typed_key.h"

#include "console/console.h"
#include "console/keys.h"

namespace kori::cw {

TypedKey readTypedKey() {
  std::uint8_t code = console::readKey();
  if (code == 0) return {true, console::readKey()};
  return {false, static_cast<std::uint8_t>(console::keys::upperCase(code))};
}

// '/' comes right before '0' in ASCII, so one range takes both; lower case is refused.
bool isEntryCharacter(std::uint8_t code) {
  return (code >= '/' && code <= '9') || code == '?' || (code >= 'A' && code <= 'Z');
}

}  // namespace kori::cw
