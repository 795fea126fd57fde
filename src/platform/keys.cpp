// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/keys.h"

#include <string_view>

namespace kori::platform::keys {

std::uint8_t altScanCode(char letter) {
  // Rows of the PC keyboard, each with the scan code of its first letter.
  struct Row {
    std::string_view letters;
    std::uint8_t firstCode;
  };
  static constexpr Row kRows[] = {{"QWERTYUIOP", 16}, {"ASDFGHJKL", 30}, {"ZXCVBNM", 44}};
  for (const Row& row : kRows) {
    std::size_t at = row.letters.find(letter);
    if (at != std::string_view::npos) return static_cast<std::uint8_t>(row.firstCode + at);
  }
  return 0;
}

}  // namespace kori::platform::keys
