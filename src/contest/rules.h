// SPDX-License-Identifier: GPL-3.0-or-later
// The rules of the contest in one place: its hour of tours, its band and
// mode, its name, the keying speeds, and what the entry fields hold. A rule
// of the contest is changed here and nowhere else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace kori::contest {

// Six tours of ten minutes in the hour; the tables hold a seventh, which no
// clock reading gives but a damaged log line can.
inline constexpr int kContestTours = 6;
inline constexpr int kTours = 7;

// Tours are ten minutes: minute div 10 + 1. REQUIRES: 0 <= minute <= 59.
constexpr std::uint8_t tourOfMinute(int minute) {
  return static_cast<std::uint8_t>(minute / 10 + 1);
}

// The tour of a time HH:MM, 1..7; 0 when the minutes are no two-digit number
// or 70 and above.
int tourOfTime(std::string_view time);

// The tour a logged time counts in: unreadable minutes, and 70 and above,
// count in tour 1.
std::uint8_t tourOfLoggedTime(std::string_view time);

// Band and mode as the log writes them, and as the submission files name them.
inline constexpr std::string_view kBandText = "3.5";
inline constexpr std::string_view kModeText = "CW";
inline constexpr std::string_view kCabrilloFrequency = "3500";
inline constexpr std::string_view kCabrilloBand = "80M";
inline constexpr std::string_view kAdifBand = "80m";
inline constexpr std::string_view kAdifFrequency = "3.5";
inline constexpr std::string_view kContestName = "ZT-ZUL VELDRA KORICONTEST";
// The log header's form of the name.
inline constexpr std::string_view kLogContestLine = "Contest: \"ZT-ZUL\" VELDRA KORICONTEST";

// Dot lengths in ms. The speed keys move between 22 and 96, the automatic
// CQ's Down key up to 196; the settings file keeps 20..196.
inline constexpr std::uint16_t kShortestStoredDot = 20;
inline constexpr std::uint16_t kLongestStoredDot = 196;
inline constexpr std::uint16_t kFastestDot = 22;
inline constexpr std::uint16_t kSlowestDot = 96;
inline constexpr std::uint16_t kSlowestAutoCqDot = 196;
// The main screen's speed keys step by 4 ms, the keyboard sender's by 2.
inline constexpr int kSpeedStep = 4;
inline constexpr int kFineSpeedStep = 2;

// A speed key on the dot length: `step` ms shorter (faster) while it is
// longer than the fastest, `step` ms longer while it is shorter than
// `slowest`. Returns the change made, 0 at the limits.
constexpr int applySpeedKey(std::uint16_t& dotLength, bool faster, int step,
                            std::uint16_t slowest = kSlowestDot) {
  int change = 0;
  if (faster && dotLength > kFastestDot) change = -step;
  if (!faster && dotLength < slowest) change = step;
  dotLength = static_cast<std::uint16_t>(dotLength + change);
  return change;
}

// With half-baud on, the plain text of a message goes at two thirds of the
// dot length; the calls and the exchange keep the full one.
constexpr std::uint16_t halfBaudDot(std::uint16_t dotLength) {
  return static_cast<std::uint16_t>(dotLength * 2 / 3);
}

// The speed of a dot length in words per minute: a word is 50 dots, so 1200
// over the dot in ms, rounded. REQUIRES: dotLength > 0.
constexpr int wordsPerMinute(std::uint16_t dotLength) { return (1200 + dotLength / 2) / dotLength; }

// What the entry fields hold: a callsign of 12 characters, a number of 4; a
// callsign typed while a message is sent holds 9.
inline constexpr std::size_t kCallFieldLength = 12;
inline constexpr std::size_t kRcvdFieldLength = 4;
inline constexpr std::size_t kCallLengthWhileSending = 9;
inline constexpr std::uint16_t kLastSentNumber = 9999;

// Callsign and number characters: '/', '0'..'9', '?', 'A'..'Z'.
constexpr bool isEntryCharacter(char c) {
  return c == '/' || c == '?' || (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z');
}

}  // namespace kori::contest
