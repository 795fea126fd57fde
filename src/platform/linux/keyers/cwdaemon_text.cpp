// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/cwdaemon_text.h"

#include <cstring>

namespace kori::platform {

std::string cwdaemonText(std::string_view text) {
  static constexpr char kKeyable[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/?\"' ";
  std::string keyed;
  for (char character : text) {
    if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
    if (character != '\0' && std::strchr(kKeyable, character) != nullptr) keyed += character;
  }
  return keyed;
}

}  // namespace kori::platform
