// The Morse table and the element timing of one character.
#pragma once

#include <array>
#include <cstdint>

#include "state/short_string.h"

namespace kori::cw {

// Patterns of codes 34..90: '1' a dot, '3' a dash; empty = a blank character.
struct MorseTable {
  std::array<ShortString<6>, 57> patterns;  // code c is patterns[c - 34]
};

extern MorseTable morseTable;

void initMorseTable();

}  // namespace kori::cw
