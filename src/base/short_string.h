// SPDX-License-Identifier: GPL-3.0-or-later
// A text of fixed capacity that keeps its first Capacity characters on every
// assignment: the fixed-width fields of the log, the records and the tables.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace kori::base {

template <std::size_t Capacity>
class ShortString {
  static_assert(Capacity >= 1 && Capacity <= 255);

 public:
  ShortString() = default;
  ShortString(std::string_view text) { assign(text); }  // NOLINT: cutting conversion is the point
  ShortString(const char* text) { assign(text); }       // NOLINT

  template <std::size_t Other>
  ShortString(const ShortString<Other>& other) {  // NOLINT
    assign(other.view());
  }

  ShortString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }
  ShortString& operator=(const char* text) {
    assign(text);
    return *this;
  }
  template <std::size_t Other>
  ShortString& operator=(const ShortString<Other>& other) {
    assign(other.view());
    return *this;
  }

  void assign(std::string_view text) {
    length_ = std::min(text.size(), Capacity);
    std::copy_n(text.data(), length_, chars_.begin());
  }

  static constexpr std::size_t capacity() { return Capacity; }
  std::size_t size() const { return length_; }
  bool empty() const { return length_ == 0; }
  std::string_view view() const { return {chars_.data(), length_}; }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }  // NOLINT

  // 0-based access; REQUIRES: index < size().
  char operator[](std::size_t index) const { return chars_[index]; }
  char& operator[](std::size_t index) { return chars_[index]; }

  // Appends as much of text as fits.
  void append(std::string_view text) {
    std::size_t room = Capacity - length_;
    std::size_t count = std::min(room, text.size());
    std::copy_n(text.data(), count, chars_.begin() + length_);
    length_ += count;
  }
  void push_back(char c) { append(std::string_view(&c, 1)); }

  // Inserts c before 0-based index; the last character falls off when full.
  void insert(std::size_t index, char c) {
    if (index > length_) return;
    std::string text = str();
    text.insert(text.begin() + static_cast<std::ptrdiff_t>(index), c);
    assign(text);
  }
  void insert(std::size_t index, std::string_view part) {
    if (index > length_) return;
    std::string text = str();
    text.insert(index, part);
    assign(text);
  }

  // Removes count characters from 0-based index (nothing past the end).
  void erase(std::size_t index, std::size_t count = 1) {
    if (index >= length_) return;
    count = std::min(count, length_ - index);
    std::copy(chars_.begin() + index + count, chars_.begin() + length_, chars_.begin() + index);
    length_ -= count;
  }

  // Fills with spaces on the right up to width (at most the capacity).
  void padTo(std::size_t width) {
    width = std::min(width, Capacity);
    while (length_ < width) chars_[length_++] = ' ';
  }
  void clear() { length_ = 0; }

  friend bool operator==(const ShortString& a, std::string_view b) { return a.view() == b; }
  template <std::size_t Other>
  friend bool operator==(const ShortString& a, const ShortString<Other>& b) {
    return a.view() == b.view();
  }

 private:
  std::array<char, Capacity> chars_{};
  std::size_t length_ = 0;
};

}  // namespace kori::base

namespace kori {
// The vocabulary type of every layer's fixed-width fields.
using base::ShortString;
}  // namespace kori
