// Keys as the keyer's loops read them.
#pragma once

#include <cstdint>

namespace kori::ui {

struct TypedKey {
  bool extended = false;  // code is then a scan code
  std::uint8_t code = 0;
};

// Waits for one key; lower-case letters come upper case.
TypedKey readTypedKey();

// Callsign and number characters: '/', '0'..'9', '?', 'A'..'Z'.
bool isEntryCharacter(std::uint8_t code);

}  // namespace kori::ui
