// SPDX-License-Identifier: GPL-3.0-or-later
#include "cw/morse.h"

#include "keyer_fixture.h"

namespace kori::cw {
namespace {

class MorseTest : public KeyerTest {};

std::string asDigits(const std::string& dotsAndDashes) {
  std::string digits;
  for (char element : dotsAndDashes) digits.push_back(element == '-' ? '3' : '1');
  return digits;
}

TEST_F(MorseTest, LettersDigitsSlashAndQuestionMarkAreInternationalMorse) {
  for (const auto& [character, pattern] : itu())
    EXPECT_EQ(morsePattern(character), asDigits(pattern)) << character;
}

TEST_F(MorseTest, QuoteAndApostropheShareDotDotDotDashDot) {
  EXPECT_EQ(morsePattern('"'), "11131");
  EXPECT_EQ(morsePattern('\''), "11131");
}

TEST_F(MorseTest, EveryOtherCodeFrom34To90IsBlankAndCodesOutsideHaveNone) {
  for (int code = 0; code < 256; ++code) {
    auto character = static_cast<char>(code);
    if (itu().count(character) || character == '"' || character == '\'') continue;
    EXPECT_TRUE(morsePattern(character).empty()) << code;
  }
}

}  // namespace
}  // namespace kori::cw
