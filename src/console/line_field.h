// SPDX-License-Identifier: GPL-3.0-or-later
// One line of editable text with its cursor: the editing every one-line field
// of the program shares (the entry fields, the start-up prompts, the PTT and
// pause editors, the message editor and the log editor). Each editor decides
// which keys reach which operation; the field keeps text and cursor sound.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/short_string.h"

namespace kori::console {

class LineField {
 public:
  // What typing into a full field does: nothing, or push the last character off.
  enum class WhenFull { refuse, dropLast };

  struct Shape {
    // How long typing may make the text; a text set from outside may be longer.
    std::size_t capacity = 12;  // REQUIRES: 1 <= capacity <= 255
    // The cursor's range, 1-based positions in the text: from firstCursor to
    // lastCursor, or to just behind the text when lastCursor is 0.
    std::size_t firstCursor = 1;
    std::size_t lastCursor = 0;
    WhenFull whenFull = WhenFull::refuse;
  };

  explicit LineField(Shape shape) : shape_(shape), cursor_(shape.firstCursor) {}
  LineField(Shape shape, std::string_view text) : LineField(shape) { setText(text); }

  std::string_view text() const { return text_.view(); }
  std::size_t size() const { return text_.size(); }
  bool empty() const { return text_.empty(); }
  std::size_t cursor() const { return cursor_; }

  // The cursor goes behind the new text (or to the range's end).
  void setText(std::string_view text);
  // The same with the cursor left where it stands.
  void replaceText(std::string_view text) { text_ = text; }
  // Placed inside the cursor's range.
  void setCursor(std::size_t position);

  // Inserts at the cursor (behind the text when the cursor stands past it)
  // and moves the cursor on; false when the field refused it.
  bool insert(char character);
  // The same at a given 0-based index, for an editor that places typing itself.
  bool insertAt(std::size_t index, char character);
  // Removes the character before the cursor; false at the start of the range.
  bool backspace();
  void deleteAtCursor();
  void clear();

  void home() { cursor_ = shape_.firstCursor; }
  void end() { cursor_ = lastCursor(); }
  void left();
  void right();

 private:
  std::size_t lastCursor() const;

  Shape shape_;
  base::ShortString<255> text_;
  std::size_t cursor_;
};

}  // namespace kori::console
