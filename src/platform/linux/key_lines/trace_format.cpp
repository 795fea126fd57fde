// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/trace_format.h"

namespace kori::platform {

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

int hexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::size_t formatTraceLine(char* out, std::int64_t micros, const char* state, std::uint8_t value) {
  char digits[20];
  std::size_t count = 0;
  auto rest = static_cast<std::uint64_t>(micros < 0 ? 0 : micros);
  do {
    digits[count++] = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  std::size_t length = 0;
  while (count > 0) out[length++] = digits[--count];
  out[length++] = ' ';
  for (std::size_t i = 0; state[i] != '\0' && i < 4; ++i) out[length++] = state[i];
  out[length++] = ' ';
  out[length++] = kHexDigits[value >> 4];
  out[length++] = kHexDigits[value & 0x0F];
  out[length++] = '\n';
  return length;
}

std::optional<TraceRecord> parseTraceLine(std::string_view line) {
  std::size_t firstSpace = line.find(' ');
  std::size_t lastSpace = line.rfind(' ');
  if (firstSpace == std::string_view::npos || firstSpace == 0 || lastSpace == firstSpace) return {};
  std::string_view time = line.substr(0, firstSpace);
  std::string_view state = line.substr(firstSpace + 1, lastSpace - firstSpace - 1);
  std::string_view value = line.substr(lastSpace + 1);
  if (time.size() > 18 || value.size() != 2) return {};
  if (state != "IDLE" && state != "PTT" && state != "KEY") return {};
  TraceRecord record;
  for (char c : time) {
    if (c < '0' || c > '9') return {};
    record.micros = record.micros * 10 + (c - '0');
  }
  int high = hexDigitValue(value[0]);
  int low = hexDigitValue(value[1]);
  if (high < 0 || low < 0) return {};
  record.state = std::string(state);
  record.value = static_cast<std::uint8_t>(high * 16 + low);
  return record;
}

}  // namespace kori::platform
