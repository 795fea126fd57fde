// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/line_field.h"

#include <gtest/gtest.h>

#include <string>

namespace kori::console {
namespace {

// Each case starts from a text with the cursor at a position and runs a
// string of operations: a letter or digit is typed, '<' backspace, 'x' delete,
// 'h' home, 'e' end, 'l' left, 'r' right, 'c' clear.
struct EditCase {
  const char* name;
  LineField::Shape shape;
  std::string text;
  std::size_t cursor;
  std::string operations;
  std::string expectedText;
  std::size_t expectedCursor;
};

void run(LineField& field, const std::string& operations) {
  for (char operation : operations) {
    switch (operation) {
      case '<':
        field.backspace();
        break;
      case 'x':
        field.deleteAtCursor();
        break;
      case 'h':
        field.home();
        break;
      case 'e':
        field.end();
        break;
      case 'l':
        field.left();
        break;
      case 'r':
        field.right();
        break;
      case 'c':
        field.clear();
        break;
      default:
        field.insert(operation);
        break;
    }
  }
}

TEST(LineFieldTest, EditingKeepsTextAndCursorInTheirBounds) {
  const LineField::Shape four{.capacity = 4};
  const LineField::Shape row{
      .capacity = 6, .firstCursor = 2, .lastCursor = 5, .whenFull = LineField::WhenFull::dropLast};
  const EditCase cases[] = {
      {"typing inserts at the cursor", four, "AC", 2, "B", "ABC", 3},
      {"a full field refuses typing", four, "ABCD", 3, "X", "ABCD", 3},
      {"backspace at the start does nothing", four, "AB", 1, "<", "AB", 1},
      {"backspace removes before the cursor", four, "ABC", 3, "<", "AC", 2},
      {"delete past the end does nothing", four, "AB", 3, "x", "AB", 3},
      {"right stops behind the text", four, "AB", 2, "rrr", "AB", 3},
      {"left stops at the start", four, "AB", 2, "lll", "AB", 1},
      {"clear empties and goes home", four, "AB", 3, "c", "", 1},
      {"a fixed range lets the cursor pass the text", row, " AB", 2, "rrrr", " AB", 5},
      {"a fixed range keeps its first column", row, " AB", 3, "<<<", " B", 2},
      {"typing past the text appends", row, " AB", 5, "C", " ABC", 6},
      {"a full row pushes its last character off", row, " ABCDE", 3, "X", " AXBCD", 4},
      {"home and end go to the range's ends", row, " AB", 3, "he", " AB", 5},
  };
  for (const EditCase& c : cases) {
    LineField field(c.shape, c.text);
    field.setCursor(c.cursor);
    run(field, c.operations);
    EXPECT_EQ(std::string(field.text()), c.expectedText) << c.name;
    EXPECT_EQ(field.cursor(), c.expectedCursor) << c.name;
  }
}

TEST(LineFieldTest, AStaleCursorIsPlacedInsideTheText) {
  LineField field({.capacity = 12}, "QQ3ABC");
  field.setCursor(40);
  EXPECT_EQ(field.cursor(), 7u);
  field.setCursor(0);
  EXPECT_EQ(field.cursor(), 1u);
}

TEST(LineFieldTest, ATextLongerThanTypingAllowsIsKeptButNotLengthened) {
  // A callsign typed before a send holds 12 characters; while sending, 9 may be typed.
  LineField field({.capacity = 9}, "QQ3ABCDEFGH");
  EXPECT_FALSE(field.insert('X'));
  field.deleteAtCursor();
  EXPECT_EQ(field.text(), "QQ3ABCDEFGH");
  EXPECT_TRUE(field.backspace());
  EXPECT_EQ(field.text(), "QQ3ABCDEFG");
}

TEST(LineFieldTest, ReplacedTextKeepsTheCursorWhereItStands) {
  LineField field({.capacity = 54, .firstCursor = 2, .lastCursor = 37}, " OLD");
  field.setCursor(30);
  field.replaceText(" NEW ROW");
  EXPECT_EQ(field.cursor(), 30u);
  EXPECT_EQ(field.text(), " NEW ROW");
}

}  // namespace
}  // namespace kori::console
