// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/line_field.h"

#include <algorithm>

namespace kori::console {

std::size_t LineField::lastCursor() const {
  return shape_.lastCursor != 0 ? shape_.lastCursor : text_.size() + 1;
}

void LineField::setText(std::string_view text) {
  text_ = text;
  end();
}

void LineField::setCursor(std::size_t position) {
  cursor_ = std::clamp(position, shape_.firstCursor, std::max(shape_.firstCursor, lastCursor()));
}

bool LineField::insert(char character) {
  return insertAt(std::min(cursor_ - 1, text_.size()), character);
}

bool LineField::insertAt(std::size_t index, char character) {
  if (text_.size() >= shape_.capacity && shape_.whenFull == WhenFull::refuse) return false;
  text_.insert(std::min(index, text_.size()), character);
  text_.erase(shape_.capacity, text_.size());  // what was pushed past the end
  ++cursor_;
  return true;
}

bool LineField::backspace() {
  if (text_.empty() || cursor_ <= shape_.firstCursor) return false;
  text_.erase(cursor_ - 2);
  --cursor_;
  return true;
}

void LineField::deleteAtCursor() { text_.erase(cursor_ - 1); }

void LineField::clear() {
  text_.clear();
  cursor_ = shape_.firstCursor;
}

void LineField::left() {
  if (cursor_ > shape_.firstCursor) --cursor_;
}

void LineField::right() {
  if (cursor_ < lastCursor()) ++cursor_;
}

}  // namespace kori::console
