// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace kori::platform::cp437 {
namespace {

TEST(Cp437, GlyphsOfTheScreensCharacters) {
  struct Case {
    int code;
    char32_t glyph;
  };
  const Case cases[] = {
      {0, U' '},   {1, U'☺'},   {2, U'☻'},   {3, U'♥'},   {7, U'•'},   {13, U'♪'},
      {24, U'↑'},  {25, U'↓'},  {26, U'→'},  {27, U'←'},  {31, U'▼'},  {32, U' '},
      {65, U'A'},  {126, U'~'}, {127, U'⌂'}, {128, U'Ç'}, {130, U'é'}, {158, U'₧'},
      {176, U'░'}, {178, U'▓'}, {179, U'│'}, {186, U'║'}, {187, U'╗'}, {188, U'╝'},
      {191, U'┐'}, {192, U'└'}, {196, U'─'}, {201, U'╔'}, {205, U'═'}, {218, U'┌'},
      {219, U'█'}, {223, U'▀'}, {225, U'ß'}, {227, U'π'}, {254, U'■'}, {255, U'\u00A0'},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toUnicode(static_cast<std::uint8_t>(c.code)), c.glyph) << "code " << c.code;
}

TEST(Cp437, EveryCodeFromOneUpHasADistinctGlyph) {
  std::set<char32_t> seen;
  for (int code = 1; code < 256; ++code)
    EXPECT_TRUE(seen.insert(toUnicode(static_cast<std::uint8_t>(code))).second) << "code " << code;
}

TEST(Cp437, TypedGlyphsMapBackButNeverToControlCharacters) {
  for (int code = 32; code < 256; ++code) {
    if (code == 127) continue;
    EXPECT_EQ(fromUnicode(toUnicode(static_cast<std::uint8_t>(code))), code) << "code " << code;
  }
  for (int code = 1; code < 32; ++code)
    EXPECT_EQ(fromUnicode(toUnicode(static_cast<std::uint8_t>(code))), -1) << "code " << code;
  EXPECT_EQ(fromUnicode(U'⌂'), -1);
  EXPECT_EQ(fromUnicode(U'€'), -1);
  EXPECT_EQ(fromUnicode(0), -1);
  EXPECT_EQ(fromUnicode(0x1F600), -1);
}

TEST(Cp437, WithoutUtf8LinesShadesAndBlocksKeepTheirShape) {
  struct Case {
    int code;
    LineGlyph line;
  };
  const Case cases[] = {
      {196, LineGlyph::kHorizontal}, {205, LineGlyph::kHorizontal}, {179, LineGlyph::kVertical},
      {186, LineGlyph::kVertical},   {218, LineGlyph::kUpperLeft},  {201, LineGlyph::kUpperLeft},
      {191, LineGlyph::kUpperRight}, {187, LineGlyph::kUpperRight}, {192, LineGlyph::kLowerLeft},
      {200, LineGlyph::kLowerLeft},  {217, LineGlyph::kLowerRight}, {188, LineGlyph::kLowerRight},
      {195, LineGlyph::kTeeLeft},    {204, LineGlyph::kTeeLeft},    {180, LineGlyph::kTeeRight},
      {185, LineGlyph::kTeeRight},   {194, LineGlyph::kTeeDown},    {203, LineGlyph::kTeeDown},
      {193, LineGlyph::kTeeUp},      {202, LineGlyph::kTeeUp},      {197, LineGlyph::kCross},
      {206, LineGlyph::kCross},      {176, LineGlyph::kShade},      {178, LineGlyph::kShade},
      {219, LineGlyph::kBlock},      {223, LineGlyph::kBlock},      {24, LineGlyph::kArrowUp},
      {25, LineGlyph::kArrowDown},   {26, LineGlyph::kArrowRight},  {27, LineGlyph::kArrowLeft},
  };
  for (const Case& c : cases)
    EXPECT_EQ(toNarrow(static_cast<std::uint8_t>(c.code)).line, c.line) << "code " << c.code;
}

TEST(Cp437, WithoutUtf8EveryBoxGlyphAndArrowHasALineAndNothingElseDoes) {
  for (int code = 0; code < 256; ++code) {
    char32_t glyph = toUnicode(static_cast<std::uint8_t>(code));
    bool boxOrBlock = glyph >= 0x2500 && glyph <= 0x259F;
    bool arrow = glyph >= 0x2190 && glyph <= 0x2193;
    EXPECT_EQ(toNarrow(static_cast<std::uint8_t>(code)).line != LineGlyph::kNone,
              boxOrBlock || arrow)
        << "code " << code;
  }
}

TEST(Cp437, WithoutUtf8OtherCharactersAreAsciiOrAQuestionMark) {
  EXPECT_EQ(toNarrow('A').ascii, 'A');
  EXPECT_EQ(toNarrow('~').ascii, '~');
  EXPECT_EQ(toNarrow(' ').ascii, ' ');
  EXPECT_EQ(toNarrow(0).ascii, ' ');
  EXPECT_EQ(toNarrow(255).ascii, ' ');
  for (int code : {1, 7, 18, 30, 127, 130, 225, 254}) {
    EXPECT_EQ(toNarrow(static_cast<std::uint8_t>(code)).ascii, '?') << "code " << code;
    EXPECT_EQ(toNarrow(static_cast<std::uint8_t>(code)).line, LineGlyph::kNone) << "code " << code;
  }
}

}  // namespace
}  // namespace kori::platform::cp437
