// SPDX-License-Identifier: GPL-3.0-or-later
// International Morse for the tests, kept apart from the program's own table
// so that a wrong entry there shows, and a reader of key-down intervals back
// into text.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace kori::testing {

// International Morse written with dots and dashes, kept apart from the
// program's own table so a wrong entry there shows.
inline const std::map<char, std::string>& itu() {
  static const std::map<char, std::string> table = {
      {'A', ".-"},    {'B', "-..."},  {'C', "-.-."},   {'D', "-.."},   {'E', "."},
      {'F', "..-."},  {'G', "--."},   {'H', "...."},   {'I', ".."},    {'J', ".---"},
      {'K', "-.-"},   {'L', ".-.."},  {'M', "--"},     {'N', "-."},    {'O', "---"},
      {'P', ".--."},  {'Q', "--.-"},  {'R', ".-."},    {'S', "..."},   {'T', "-"},
      {'U', "..-"},   {'V', "...-"},  {'W', ".--"},    {'X', "-..-"},  {'Y', "-.--"},
      {'Z', "--.."},  {'0', "-----"}, {'1', ".----"},  {'2', "..---"}, {'3', "...--"},
      {'4', "....-"}, {'5', "....."}, {'6', "-...."},  {'7', "--..."}, {'8', "---.."},
      {'9', "----."}, {'/', "-..-."}, {'?', "..--.."},
  };
  return table;
}

struct Mark {
  std::int64_t start;  // virtual microseconds
  std::int64_t end;
  std::int64_t length() const { return end - start; }
};

// How a mark's length is read: on the virtual clock a dot is exactly one
// unit and a dash three; on the real clock anything under two units is a dot.
enum class MarkLengths { Exact, Nearest };

// Reads marks and gaps at one unit back into text: a gap of two units or more
// ends a character, of five units or more a word. '*' stands for a pattern or
// length that is not Morse.
inline std::string decodeMorse(const std::vector<Mark>& marks, std::int64_t unitMicros,
                               MarkLengths lengths = MarkLengths::Exact) {
  std::map<std::string, char> byPattern;
  for (const auto& [character, pattern] : itu()) byPattern[pattern] = character;
  std::string text, pattern;
  auto endCharacter = [&] {
    if (pattern.empty()) return;
    auto found = byPattern.find(pattern);
    text.push_back(found == byPattern.end() ? '*' : found->second);
    pattern.clear();
  };
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (i > 0) {
      std::int64_t gap = marks[i].start - marks[i - 1].end;
      if (gap >= 2 * unitMicros) endCharacter();
      if (gap >= 5 * unitMicros) text.push_back(' ');
    }
    std::int64_t length = marks[i].length();
    if (lengths == MarkLengths::Nearest) {
      pattern.push_back(length < 2 * unitMicros ? '.' : '-');
    } else {
      pattern.push_back(length == unitMicros ? '.' : length == 3 * unitMicros ? '-' : '*');
    }
  }
  endCharacter();
  return text;
}

}  // namespace kori::testing
