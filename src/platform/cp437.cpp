#include "platform/cp437.h"

#include <array>

namespace kori::platform::cp437 {
namespace {

// Every glyph of code page 437 lies in the Basic Multilingual Plane.
constexpr std::array<char16_t, 256> kGlyphs = {
    // 0..31: blank, then the glyphs the PC shows for the control codes.
    u' ', u'☺', u'☻', u'♥', u'♦', u'♣', u'♠', u'•', u'◘', u'○', u'◙', u'♂', u'♀', u'♪', u'♫', u'☼',
    u'►', u'◄', u'↕', u'‼', u'¶', u'§', u'▬', u'↨', u'↑', u'↓', u'→', u'←', u'∟', u'↔', u'▲', u'▼',
    // 32..127: ASCII, and the house at 127.
    u' ', u'!', u'"', u'#', u'$', u'%', u'&', u'\'', u'(', u')', u'*', u'+', u',', u'-', u'.', u'/',
    u'0', u'1', u'2', u'3', u'4', u'5', u'6', u'7', u'8', u'9', u':', u';', u'<', u'=', u'>', u'?',
    u'@', u'A', u'B', u'C', u'D', u'E', u'F', u'G', u'H', u'I', u'J', u'K', u'L', u'M', u'N', u'O',
    u'P', u'Q', u'R', u'S', u'T', u'U', u'V', u'W', u'X', u'Y', u'Z', u'[', u'\\', u']', u'^', u'_',
    u'`', u'a', u'b', u'c', u'd', u'e', u'f', u'g', u'h', u'i', u'j', u'k', u'l', u'm', u'n', u'o',
    u'p', u'q', u'r', u's', u't', u'u', u'v', u'w', u'x', u'y', u'z', u'{', u'|', u'}', u'~', u'⌂',
    // 128..255.
    u'Ç', u'ü', u'é', u'â', u'ä', u'à', u'å', u'ç', u'ê', u'ë', u'è', u'ï', u'î', u'ì', u'Ä', u'Å',
    u'É', u'æ', u'Æ', u'ô', u'ö', u'ò', u'û', u'ù', u'ÿ', u'Ö', u'Ü', u'¢', u'£', u'¥', u'₧', u'ƒ',
    u'á', u'í', u'ó', u'ú', u'ñ', u'Ñ', u'ª', u'º', u'¿', u'⌐', u'¬', u'½', u'¼', u'¡', u'«', u'»',
    u'░', u'▒', u'▓', u'│', u'┤', u'╡', u'╢', u'╖', u'╕', u'╣', u'║', u'╗', u'╝', u'╜', u'╛', u'┐',
    u'└', u'┴', u'┬', u'├', u'─', u'┼', u'╞', u'╟', u'╚', u'╔', u'╩', u'╦', u'╠', u'═', u'╬', u'╧',
    u'╨', u'╤', u'╥', u'╙', u'╘', u'╒', u'╓', u'╫', u'╪', u'┘', u'┌', u'█', u'▄', u'▌', u'▐', u'▀',
    u'α', u'ß', u'Γ', u'π', u'Σ', u'σ', u'µ', u'τ', u'Φ', u'Θ', u'Ω', u'δ', u'∞', u'φ', u'ε', u'∩',
    u'≡', u'±', u'≥', u'≤', u'⌠', u'⌡', u'÷', u'≈', u'°', u'∙', u'·', u'√', u'ⁿ', u'²', u'■', u'\u00A0',
};

// The shapes of 176..223, the shades, lines and blocks.
constexpr LineGlyph kS = LineGlyph::kShade, kV = LineGlyph::kVertical,
                    kH = LineGlyph::kHorizontal, kUL = LineGlyph::kUpperLeft,
                    kUR = LineGlyph::kUpperRight, kLL = LineGlyph::kLowerLeft,
                    kLR = LineGlyph::kLowerRight, kTL = LineGlyph::kTeeLeft,
                    kTR = LineGlyph::kTeeRight, kTD = LineGlyph::kTeeDown,
                    kTU = LineGlyph::kTeeUp, kX = LineGlyph::kCross, kB = LineGlyph::kBlock;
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
  if (code >= kFirstLine && code < kFirstLine + static_cast<int>(kLines.size()))
    return {kLines[code - kFirstLine], '?'};
  return {};
}

}  // namespace kori::platform::cp437
