// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/cp437.h"

#include <array>
#include <string_view>

namespace kori::platform::cp437 {
namespace {

// Every glyph of code page 437 lies in the Basic Multilingual Plane. 0 shows
// as a blank; 1..31 and 127 are the glyphs the PC shows for control codes.
constexpr std::u16string_view kGlyphs =
    u" ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"        // 0..15
    u"►◄↕‼¶§▬↨↑↓→←∟↔▲▼"        // 16..31
    u" !\"#$%&'()*+,-./"       // 32..47
    u"0123456789:;<=>?"        // 48..63
    u"@ABCDEFGHIJKLMNO"        // 64..79
    u"PQRSTUVWXYZ[\\]^_"       // 80..95
    u"`abcdefghijklmno"        // 96..111
    u"pqrstuvwxyz{|}~⌂"        // 112..127
    u"ÇüéâäàåçêëèïîìÄÅ"        // 128..143
    u"ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"        // 144..159
    u"áíóúñÑªº¿⌐¬½¼¡«»"        // 160..175
    u"░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"        // 176..191
    u"└┴┬├─┼╞╟╚╔╩╦╠═╬╧"        // 192..207
    u"╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"        // 208..223
    u"αßΓπΣσµτΦΘΩδ∞φε∩"        // 224..239
    u"≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00A0";  // 240..255
static_assert(kGlyphs.size() == 256);

// The shapes of 176..223, the shades, lines and blocks.
constexpr LineGlyph kS = LineGlyph::kShade, kV = LineGlyph::kVertical, kH = LineGlyph::kHorizontal,
                    kUL = LineGlyph::kUpperLeft, kUR = LineGlyph::kUpperRight,
                    kLL = LineGlyph::kLowerLeft, kLR = LineGlyph::kLowerRight,
                    kTL = LineGlyph::kTeeLeft, kTR = LineGlyph::kTeeRight,
                    kTD = LineGlyph::kTeeDown, kTU = LineGlyph::kTeeUp, kX = LineGlyph::kCross,
                    kB = LineGlyph::kBlock;
constexpr int kFirstLine = 176;
constexpr std::array<LineGlyph, 48> kLines = {
    kS,  kS,  kS,  kV,  kTR, kTR, kTR, kUR, kUR, kTR, kV,  kUR, kLR, kLR, kLR, kUR,  // 176..191
    kLL, kTU, kTD, kTL, kH,  kX,  kTL, kTL, kLL, kUL, kTU, kTD, kTL, kH,  kX,  kTU,  // 192..207
    kTU, kTD, kTD, kLL, kLL, kUL, kUL, kX,  kX,  kLR, kUL, kB,  kB,  kB,  kB,  kB,   // 208..223
};

}  // namespace

char32_t toUnicode(std::uint8_t code) { return kGlyphs[code]; }

int fromUnicode(char32_t glyph) {
  if (glyph >= 32 && glyph < 127) return static_cast<int>(glyph);
  if (glyph == 0 || glyph > 0xFFFF) return -1;
  for (int code = 128; code < 256; ++code)
    if (kGlyphs[code] == glyph) return code;
  return -1;
}

NarrowGlyph toNarrow(std::uint8_t code) {
  if (code >= 32 && code < 127) return {LineGlyph::kNone, static_cast<char>(code)};
  if (code == 0 || code == 255) return {LineGlyph::kNone, ' '};
  constexpr int kFirstArrow = 24;  // ↑ ↓ → ←
  if (code >= kFirstArrow && code < kFirstArrow + 4)
    return {static_cast<LineGlyph>(static_cast<int>(LineGlyph::kArrowUp) + code - kFirstArrow),
            '?'};
  if (code >= kFirstLine && code < kFirstLine + static_cast<int>(kLines.size()))
    return {kLines[code - kFirstLine], '?'};
  return {};
}

}  // namespace kori::platform::cp437
