// SPDX-License-Identifier: GPL-3.0-or-later
// The call field's text as a search pattern: '?' stands for any one character
// of a call, every other character for itself.
#pragma once

#include <cstddef>
#include <string_view>

namespace kori::scoring {

inline constexpr char kAnyCharacter = '?';

constexpr bool hasWildcard(std::string_view typed) {
  return typed.find(kAnyCharacter) != std::string_view::npos;
}

// Where pattern first occurs in text, or npos. An empty pattern occurs at 0.
std::size_t findPattern(std::string_view text, std::string_view pattern);

// The call a blank-filled key holds: the key without its trailing blanks, so
// that '?' never stands for the fill.
std::string_view callOfKey(std::string_view key);

}  // namespace kori::scoring
