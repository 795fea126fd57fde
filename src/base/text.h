// SPDX-License-Identifier: GPL-3.0-or-later
// Small text helpers every layer uses for its fixed-width fields.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kori::base {

constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Two digits with a leading zero: 7 -> "07"; only the last two digits of a
// larger value.
std::string twoDigits(unsigned value);

// Right-aligned in width; a wider number is written in full.
std::string rightAligned(unsigned long value, std::size_t width);

// The items one after another, ", " between them.
std::string joined(const std::vector<std::string_view>& items);

}  // namespace kori::base
