// SPDX-License-Identifier: GPL-3.0-or-later
// The Morse table.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace kori::cw {

inline constexpr int kFirstMorseCode = 34;  // double quote
inline constexpr int kLastMorseCode = 90;   // 'Z'

// Patterns of codes 34..90: '1' a dot, '3' a dash; empty = a blank character.
struct MorseTable {
  std::array<ShortString<6>, 57> patterns;  // code c is patterns[c - 34]
};

extern MorseTable morseTable;

void initMorseTable();

// Whether the code is one of 34..90, blank or not.
bool hasMorseEntry(char code);
// The pattern of a code; empty for a blank character and for codes outside 34..90.
std::string_view morsePattern(char code);

}  // namespace kori::cw
