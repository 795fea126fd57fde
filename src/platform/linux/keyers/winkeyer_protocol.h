// SPDX-License-Identifier: GPL-3.0-or-later
// The Winkeyer host protocol (version 2 and 3 chips), as bytes: what the host
// writes and what the keyer answers. Pure functions, so the device code and
// the tests share one reading of the protocol.
//
// Host to keyer: immediate commands act when they arrive (speed, PTT timing,
// clear buffer, mode, sidetone, the admin commands host open and close);
// buffered commands and the characters to key queue up in the keyer's buffer
// and act when keying reaches them (a buffered speed change, its cancel, two
// letters merged into one sign).
//
// Keyer to host, one byte at a time, told apart by their top bits:
//   11xx xxxx  status (busy, break-in, buffer nearly full)
//   10xx xxxx  speed pot value
//   0xxx xxxx  the echo of a character once it has been keyed; right after a
//              host open, the chip's version number instead
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kori::platform::winkeyer {

inline constexpr int kSlowestWpm = 5;
inline constexpr int kFastestWpm = 99;
// PTT lead-in and tail go in steps of 10 ms, at most 250 steps.
inline constexpr int kPttStepMs = 10;
inline constexpr int kLongestPttMs = 2500;
// The host protocol versions this program speaks: 2x and 3x.
inline constexpr int kOldestVersion = 20;
inline constexpr int kNewestVersion = 39;

// Command bytes.
inline constexpr std::uint8_t kAdmin = 0x00;
inline constexpr std::uint8_t kAdminHostOpen = 0x02;
inline constexpr std::uint8_t kAdminHostClose = 0x03;
inline constexpr std::uint8_t kAdminEcho = 0x04;
inline constexpr std::uint8_t kSidetoneControl = 0x01;
inline constexpr std::uint8_t kSetSpeed = 0x02;
inline constexpr std::uint8_t kSetPttTiming = 0x04;
inline constexpr std::uint8_t kClearBuffer = 0x0A;
inline constexpr std::uint8_t kSetMode = 0x0E;
inline constexpr std::uint8_t kNull = 0x13;
inline constexpr std::uint8_t kRequestStatus = 0x15;
inline constexpr std::uint8_t kBufferedPtt = 0x18;
inline constexpr std::uint8_t kMergeLetters = 0x1B;
inline constexpr std::uint8_t kBufferedSpeed = 0x1C;
inline constexpr std::uint8_t kCancelBufferedSpeed = 0x1E;

// Mode register bits.
inline constexpr std::uint8_t kModeSerialEcho = 0x04;

// Sidetone control: the low nibble picks the frequency (7 = 571 Hz, the one
// nearest 600 Hz), the top bit keeps the tone to the paddle only, which
// silences it for everything the host sends.
inline constexpr std::uint8_t kSidetone571Hz = 0x07;
inline constexpr std::uint8_t kSidetonePaddleOnly = 0x80;

// Status bits.
inline constexpr std::uint8_t kStatusTag = 0xC0;
inline constexpr std::uint8_t kStatusXoff = 0x01;
inline constexpr std::uint8_t kStatusBreakIn = 0x02;
inline constexpr std::uint8_t kStatusBusy = 0x04;

// The whole stop a fatal signal writes: clear the buffer, then host close.
inline constexpr char kStopBytes[] = {static_cast<char>(kClearBuffer), static_cast<char>(kAdmin),
                                      static_cast<char>(kAdminHostClose)};

// Commands, each as the bytes to write. Speeds and times are held to what the
// chip accepts; a PTT time is rounded up to the next step.
std::string hostOpen();
std::string hostClose();
std::string setSpeed(int wpm);
std::string bufferedSpeed(int wpm);
std::string cancelBufferedSpeed();
std::string pttTiming(int leadMs, int tailMs);
std::string clearBuffer();
std::string setMode(std::uint8_t mode);
std::string sidetone(bool on);
// The status byte at once, whatever the chip is doing.
std::string requestStatus();
// PTT held on (or let go) from its place in the buffer.
std::string holdPtt(bool on);
// A few null commands: whatever half command the chip still waits the rest
// of from an earlier session takes them as its parameters.
std::string resync();

// One character to key, as the keyer takes it: letters (upper-cased), digits,
// '/', '?' and ' ' (a word space) as they are; '"' and '\'' (...-.) as S and N
// merged into one sign; anything else as nothing.
std::string characterBytes(char character);

enum class ByteKind { Echo, Status, SpeedPot };

struct KeyerByte {
  ByteKind kind = ByteKind::Echo;
  std::uint8_t value = 0;  // Echo: the character; Status: the status bits; SpeedPot: 0..63
};

KeyerByte decodeByte(std::uint8_t byte);

// Whether the answer to host open names a chip of a version spoken here.
bool isSupportedVersion(std::uint8_t version);

}  // namespace kori::platform::winkeyer
