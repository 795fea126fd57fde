// SPDX-License-Identifier: GPL-3.0-or-later
#include "cw/morse.h"

namespace kori::cw {

MorseTable morseTable;

namespace {

struct MorseEntry {
  char character;
  const char* pattern;
};

// International Morse with dots as '1' and dashes as '3'; the quote and the
// apostrophe share dot dot dot dash dot. Codes 34..90 not listed are blank.
constexpr MorseEntry kMorseEntries[] = {
    {'"', "11131"}, {'\'', "11131"}, {'/', "31131"}, {'?', "113311"}, {'0', "33333"},
    {'1', "13333"}, {'2', "11333"},  {'3', "11133"}, {'4', "11113"},  {'5', "11111"},
    {'6', "31111"}, {'7', "33111"},  {'8', "33311"}, {'9', "33331"},  {'A', "13"},
    {'B', "3111"},  {'C', "3131"},   {'D', "311"},   {'E', "1"},      {'F', "1131"},
    {'G', "331"},   {'H', "1111"},   {'I', "11"},    {'J', "1333"},   {'K', "313"},
    {'L', "1311"},  {'M', "33"},     {'N', "31"},    {'O', "333"},    {'P', "1331"},
    {'Q', "3313"},  {'R', "131"},    {'S', "111"},   {'T', "3"},      {'U', "113"},
    {'V', "1113"},  {'W', "133"},    {'X', "3113"},  {'Y', "3133"},   {'Z', "3311"},
};

}  // namespace

bool hasMorseEntry(char code) {
  auto value = static_cast<unsigned char>(code);
  return value >= kFirstMorseCode && value <= kLastMorseCode;
}

void initMorseTable() {
  morseTable = MorseTable{};
  for (const MorseEntry& entry : kMorseEntries)
    morseTable.patterns[static_cast<unsigned char>(entry.character) - kFirstMorseCode] =
        entry.pattern;
}

std::string_view morsePattern(char code) {
  if (!hasMorseEntry(code)) return {};
  return morseTable.patterns[static_cast<unsigned char>(code) - kFirstMorseCode].view();
}

}  // namespace kori::cw
