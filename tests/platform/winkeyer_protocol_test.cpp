// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/winkeyer_protocol.h"

#include <gtest/gtest.h>

#include <string>

namespace kori::platform::winkeyer {
namespace {

std::string bytes(std::initializer_list<int> values) {
  std::string text;
  for (int value : values) text.push_back(static_cast<char>(value));
  return text;
}

struct CommandCase {
  const char* name;
  std::string encoded;
  std::string expected;
};

TEST(WinkeyerProtocolTest, CommandsEncodeToTheirBytes) {
  const CommandCase cases[] = {
      {"host open", hostOpen(), bytes({0x00, 0x02})},
      {"host close", hostClose(), bytes({0x00, 0x03})},
      {"speed", setSpeed(33), bytes({0x02, 33})},
      {"speed held to the slowest", setSpeed(2), bytes({0x02, 5})},
      {"speed held to the fastest", setSpeed(140), bytes({0x02, 99})},
      {"buffered speed", bufferedSpeed(55), bytes({0x1C, 55})},
      {"buffered speed held", bufferedSpeed(120), bytes({0x1C, 99})},
      {"cancel buffered speed", cancelBufferedSpeed(), bytes({0x1E})},
      {"PTT timing in steps of 10 ms", pttTiming(50, 0), bytes({0x04, 5, 0})},
      {"PTT lead rounded up, never shorter", pttTiming(51, 9), bytes({0x04, 6, 1})},
      {"PTT lead held to the longest", pttTiming(9000, 0), bytes({0x04, 250, 0})},
      {"negative PTT times are none", pttTiming(-5, -5), bytes({0x04, 0, 0})},
      {"clear buffer", clearBuffer(), bytes({0x0A})},
      {"mode with echo", setMode(kModeSerialEcho), bytes({0x0E, 0x04})},
      {"sidetone on", sidetone(true), bytes({0x01, 0x07})},
      {"sidetone off keeps it to the paddle", sidetone(false), bytes({0x01, 0x87})},
      {"resync", resync(), bytes({0x13, 0x13, 0x13})},
  };
  for (const CommandCase& c : cases) EXPECT_EQ(c.encoded, c.expected) << c.name;
}

TEST(WinkeyerProtocolTest, CharactersGoAsTheKeyerTakesThem) {
  const std::pair<char, std::string> cases[] = {
      {'A', "A"},
      {'z', "Z"},
      {'0', "0"},
      {'9', "9"},
      {'/', "/"},
      {'?', "?"},
      {' ', " "},
      {'"', bytes({0x1B, 'S', 'N'})},
      {'\'', bytes({0x1B, 'S', 'N'})},
      // The chip would key these as signs of its own; the Morse table has none.
      {'$', ""},
      {'@', ""},
      {'+', ""},
      {'|', ""},
      {'\x1C', ""},
      {'\0', ""},
  };
  for (const auto& [character, expected] : cases)
    EXPECT_EQ(characterBytes(character), expected) << static_cast<int>(character);
}

TEST(WinkeyerProtocolTest, BytesFromTheKeyerAreToldApartByTheirTopBits) {
  struct Case {
    std::uint8_t byte;
    ByteKind kind;
    std::uint8_t value;
  };
  const Case cases[] = {
      {'A', ByteKind::Echo, 'A'},
      {' ', ByteKind::Echo, ' '},
      {23, ByteKind::Echo, 23},
      {0xC0, ByteKind::Status, 0},
      {0xC4, ByteKind::Status, kStatusBusy},
      {0xC2, ByteKind::Status, kStatusBreakIn},
      {0xC5, ByteKind::Status, kStatusBusy | kStatusXoff},
      {0x80, ByteKind::SpeedPot, 0},
      {0x9F, ByteKind::SpeedPot, 31},
      {0xBF, ByteKind::SpeedPot, 63},
  };
  for (const Case& c : cases) {
    KeyerByte decoded = decodeByte(c.byte);
    EXPECT_EQ(decoded.kind, c.kind) << static_cast<int>(c.byte);
    EXPECT_EQ(decoded.value, c.value) << static_cast<int>(c.byte);
  }
}

TEST(WinkeyerProtocolTest, OnlyVersionTwoAndThreeChipsAreSpoken) {
  for (int version : {20, 23, 30, 31, 39}) EXPECT_TRUE(isSupportedVersion(version)) << version;
  for (int version : {0, 10, 19, 40, 127}) EXPECT_FALSE(isSupportedVersion(version)) << version;
}

TEST(WinkeyerProtocolTest, TheSignalStopClearsTheBufferThenClosesTheHost) {
  EXPECT_EQ(std::string(kStopBytes, sizeof kStopBytes), clearBuffer() + hostClose());
}

}  // namespace
}  // namespace kori::platform::winkeyer
