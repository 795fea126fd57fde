// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/partial_pattern.h"

namespace kori::scoring {

std::size_t findPattern(std::string_view text, std::string_view pattern) {
  if (pattern.size() > text.size()) return std::string_view::npos;
  for (std::size_t at = 0; at + pattern.size() <= text.size(); ++at) {
    std::size_t i = 0;
    while (i < pattern.size() && (pattern[i] == kAnyCharacter || pattern[i] == text[at + i])) ++i;
    if (i == pattern.size()) return at;
  }
  return std::string_view::npos;
}

std::string_view callOfKey(std::string_view key) {
  std::size_t last = key.find_last_not_of(' ');
  return last == std::string_view::npos ? std::string_view() : key.substr(0, last + 1);
}

}  // namespace kori::scoring
