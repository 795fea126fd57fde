// SPDX-License-Identifier: GPL-3.0-or-later
// Code page 437, the character set of the screen grid, as the terminal shows
// it: each of the 256 codes as its Unicode glyph, and a narrow fallback for
// terminals whose locale is not UTF-8.
#pragma once

#include <cstdint>

namespace kori::platform::cp437 {

// The Unicode glyph of a code: box drawing, the glyphs of 1..31 and 127 (the
// screen shows them, it never acts on them); 0 shows as a blank.
char32_t toUnicode(std::uint8_t code);

// The code whose glyph is `glyph`, for text typed on the keyboard; -1 when code
// page 437 has no such glyph. Printable ASCII maps to itself; the control
// glyphs 1..31 and 127 are never the result, so typing never makes a control
// character.
int fromUnicode(char32_t glyph);

// Line-drawing shapes and arrows the terminal's alternate character set can
// show; double lines become single ones.
enum class LineGlyph : std::uint8_t {
  kNone,
  kHorizontal,
  kVertical,
  kUpperLeft,
  kUpperRight,
  kLowerLeft,
  kLowerRight,
  kTeeLeft,   // ├: line goes right from a vertical
  kTeeRight,  // ┤
  kTeeDown,   // ┬
  kTeeUp,     // ┴
  kCross,
  kShade,
  kBlock,
  kArrowUp,  // the arrows of 24..27
  kArrowDown,
  kArrowRight,
  kArrowLeft,
};

// What a code shows as without UTF-8: a line-drawing shape, or else a plain
// ASCII character ('?' for everything that has no ASCII look-alike).
struct NarrowGlyph {
  LineGlyph line = LineGlyph::kNone;
  char ascii = '?';
};
NarrowGlyph toNarrow(std::uint8_t code);

}  // namespace kori::platform::cp437
