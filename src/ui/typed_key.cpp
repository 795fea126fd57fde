#include "ui/typed_key.h"

#include "console/console.h"
#include "platform/keys.h"

namespace kori::ui {

TypedKey readTypedKey() {
  std::uint8_t code = console::readKey();
  if (code == 0) return {true, console::readKey()};
  return {false, static_cast<std::uint8_t>(platform::keys::upperCase(code))};
}

bool isEntryCharacter(std::uint8_t code) {
  return (code >= '/' && code <= '9') || code == '?' || (code >= 'A' && code <= 'Z');
}

}  // namespace kori::ui
