// SPDX-License-Identifier: GPL-3.0-or-later
// Key codes as the console delivers them: a character, or 0 followed by one
// of these scan codes for an extended key.
#pragma once

#include <cstdint>
#include <string_view>

namespace kori::platform::keys {

// Characters.
inline constexpr std::uint8_t kCtrlF = 6;
inline constexpr std::uint8_t kCtrlS = 19;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kEsc = 27;
inline constexpr std::uint8_t kSpace = 32;

// Scan codes of extended keys.
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 are 59..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kF11 = 133;
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kCtrlEnd = 117;
inline constexpr std::uint8_t kCtrlPgDn = 118;
inline constexpr std::uint8_t kCtrlHome = 119;
inline constexpr std::uint8_t kCtrlPgUp = 132;

// Alt+letters: Q W E R T Y U I O P = 16..25, A S D F G H J K L = 30..38,
// Z X C V B N M = 44..50.
inline constexpr std::uint8_t kAltW = 17;
inline constexpr std::uint8_t kAltE = 18;
inline constexpr std::uint8_t kAltT = 20;
inline constexpr std::uint8_t kAltA = 30;
inline constexpr std::uint8_t kAltS = 31;
inline constexpr std::uint8_t kAltH = 35;
inline constexpr std::uint8_t kAltK = 37;
inline constexpr std::uint8_t kAltL = 38;
inline constexpr std::uint8_t kAltX = 45;
inline constexpr std::uint8_t kAltC = 46;
inline constexpr std::uint8_t kAltN = 49;
inline constexpr std::uint8_t kAltM = 50;
// The letters of the Alt commands above. Terminals that send Alt as the
// eighth bit make these characters U+00E0..U+00FF, which are then taken as
// Alt with the letter and never typed into a field.
inline constexpr std::string_view kAltCommandLetters = "ACEHKLMNSTWX";

// Letters are taken in upper case before any key is carried out.
constexpr char upperCase(std::uint8_t key) {
  return static_cast<char>(key >= 'a' && key <= 'z' ? key - 'a' + 'A' : key);
}

// The scan code of Alt with an upper-case letter, 0 for anything else.
std::uint8_t altScanCode(char letter);

}  // namespace kori::platform::keys
