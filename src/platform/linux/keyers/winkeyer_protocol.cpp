// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/winkeyer_protocol.h"

#include <algorithm>

namespace kori::platform::winkeyer {

namespace {

std::string bytes(std::initializer_list<std::uint8_t> values) {
  std::string text;
  for (std::uint8_t value : values) text.push_back(static_cast<char>(value));
  return text;
}

std::uint8_t heldWpm(int wpm) {
  return static_cast<std::uint8_t>(std::clamp(wpm, kSlowestWpm, kFastestWpm));
}

std::uint8_t pttSteps(int ms) {
  int held = std::clamp(ms, 0, kLongestPttMs);
  return static_cast<std::uint8_t>((held + kPttStepMs - 1) / kPttStepMs);
}

}  // namespace

std::string hostOpen() { return bytes({kAdmin, kAdminHostOpen}); }
std::string hostClose() { return bytes({kAdmin, kAdminHostClose}); }
std::string setSpeed(int wpm) { return bytes({kSetSpeed, heldWpm(wpm)}); }
std::string bufferedSpeed(int wpm) { return bytes({kBufferedSpeed, heldWpm(wpm)}); }
std::string cancelBufferedSpeed() { return bytes({kCancelBufferedSpeed}); }

std::string pttTiming(int leadMs, int tailMs) {
  return bytes({kSetPttTiming, pttSteps(leadMs), pttSteps(tailMs)});
}

std::string clearBuffer() { return bytes({kClearBuffer}); }
std::string setMode(std::uint8_t mode) { return bytes({kSetMode, mode}); }

std::string requestStatus() { return bytes({kRequestStatus}); }
std::string holdPtt(bool on) {
  return bytes({kBufferedPtt, static_cast<std::uint8_t>(on ? 1 : 0)});
}

std::string sidetone(bool on) {
  return bytes({kSidetoneControl,
                static_cast<std::uint8_t>(kSidetone571Hz | (on ? 0 : kSidetonePaddleOnly))});
}

std::string resync() { return bytes({kNull, kNull, kNull}); }

std::string characterBytes(char character) {
  if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  bool plain = (character >= 'A' && character <= 'Z') || (character >= '0' && character <= '9') ||
               character == '/' || character == '?' || character == ' ';
  if (plain) return std::string(1, character);
  if (character == '"' || character == '\'') return bytes({kMergeLetters, 'S', 'N'});
  return {};
}

KeyerByte decodeByte(std::uint8_t byte) {
  if ((byte & 0xC0) == 0xC0) return {ByteKind::Status, static_cast<std::uint8_t>(byte & 0x3F)};
  if ((byte & 0xC0) == 0x80) return {ByteKind::SpeedPot, static_cast<std::uint8_t>(byte & 0x3F)};
  return {ByteKind::Echo, byte};
}

bool isSupportedVersion(std::uint8_t version) {
  return version >= kOldestVersion && version <= kNewestVersion;
}

}  // namespace kori::platform::winkeyer
