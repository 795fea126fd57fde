// SPDX-License-Identifier: GPL-3.0-or-later
// Keys bound to actions, as a table a key loop walks: the one shape every key
// table of the program has. A row binds a character, a run of characters, an
// extended key or a run of extended keys to an action on the loop's context.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/typed_key.h"

namespace kori::console {

template <typename Context>
struct KeyBinding {
  bool extended = false;  // the codes are scan codes
  std::uint8_t first = 0;
  std::uint8_t last = 0;  // the run first..last, inclusive
  // The code is the key's character (letters upper case) or scan code.
  void (*action)(Context& context, std::uint8_t code) = nullptr;

  constexpr bool binds(TypedKey key) const {
    return key.extended == extended && key.code >= first && key.code <= last;
  }
};

template <typename Context>
using KeyAction = void (*)(Context&, std::uint8_t);

template <typename Context>
constexpr KeyBinding<Context> onCharacter(char character, KeyAction<Context> action) {
  auto code = static_cast<std::uint8_t>(character);
  return {false, code, code, action};
}

template <typename Context>
constexpr KeyBinding<Context> onCharacters(char first, char last, KeyAction<Context> action) {
  return {false, static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(last), action};
}

template <typename Context>
constexpr KeyBinding<Context> onExtended(std::uint8_t scanCode, KeyAction<Context> action) {
  return {true, scanCode, scanCode, action};
}

template <typename Context>
constexpr KeyBinding<Context> onExtendedRun(std::uint8_t first, std::uint8_t last,
                                            KeyAction<Context> action) {
  return {true, first, last, action};
}

// Runs the first row that binds the key; returns false when none does.
template <typename Context, std::size_t Count>
bool runKey(const KeyBinding<Context> (&table)[Count], TypedKey key, Context& context) {
  for (const KeyBinding<Context>& binding : table) {
    if (binding.binds(key)) {
      binding.action(context, key.code);
      return true;
    }
  }
  return false;
}

}  // namespace kori::console
