// The Morse table and the element timing of one character.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"
#include "cw/keying_schedule.h"

namespace kori::cw {

inline constexpr int kFirstMorseCode = 34;  // double quote
inline constexpr int kLastMorseCode = 90;   // 'Z'
inline constexpr int kSidetoneHertz = 600;

// Patterns of codes 34..90: '1' a dot, '3' a dash; empty = a blank character.
struct MorseTable {
  std::array<ShortString<6>, 57> patterns;  // code c is patterns[c - 34]
};

extern MorseTable morseTable;

void initMorseTable();

// The pattern of a code; empty for a blank character and for codes outside 34..90.
std::string_view morsePattern(char code);

// Keys one character on the schedule of its transmission: each element is
// followed by a one-unit gap, the character by two more units. Codes outside
// 34..90 key nothing and take no time.
void keyCharacter(KeyingSchedule& schedule, char code, std::uint16_t unitMs);

// The same while a message is sent: `unitMs` is read afresh before every wait
// (keystrokes change it), and `onKey` handles one waiting keystroke after each
// key-up, after each element gap and after the character gap.
void keyCharacter(KeyingSchedule& schedule, char code, const std::uint16_t& unitMs,
                  void (*onKey)());

}  // namespace kori::cw
