// SPDX-License-Identifier: GPL-3.0-or-later
// The register values behind the three line states, and their names in a
// trace.
#include "platform/linux/key_lines/line_values.h"

#include <gtest/gtest.h>

namespace kori::platform {
namespace {

TEST(LineValuesTest, EachPortTypeGetsItsThreeValuesFromTheRegisterReadAtOpen) {
  struct Case {
    const char* port;
    PortType type;
    std::uint8_t initial;
    std::uint8_t idle, ptt, keyDown;
  };
  const Case cases[] = {
      {"COM2", PortType::Serial, 0xFF, 0x00, 0x02, 0x03},  // whatever the register read
      {"COM4", PortType::Serial, 0x0B, 0x00, 0x02, 0x03},
      {"LPT1", PortType::Parallel, 0x2C, 0x28, 0x2D, 0x25},  // the upper bits stay
      {"LPT2", PortType::Parallel, 0x0F, 0x08, 0x0D, 0x05},
  };
  for (const Case& c : cases) {
    LineValues values = lineValuesFor(c.type, c.initial);
    EXPECT_EQ(valueOf(values, LineState::Idle), c.idle) << c.port;
    EXPECT_EQ(valueOf(values, LineState::Ptt), c.ptt) << c.port;
    EXPECT_EQ(valueOf(values, LineState::KeyDown), c.keyDown) << c.port;
  }
}

TEST(LineValuesTest, ATraceNamesEveryValueByItsState) {
  struct Case {
    LineState state;
    const char* name;
  };
  const Case states[] = {
      {LineState::Idle, "IDLE"}, {LineState::Ptt, "PTT"}, {LineState::KeyDown, "KEY"}};
  for (PortType type : {PortType::Serial, PortType::Parallel}) {
    for (std::uint8_t initial : {0x00, 0x08, 0x2C, 0xF7}) {
      LineValues values = lineValuesFor(type, initial);
      for (const Case& c : states)
        EXPECT_STREQ(lineStateName(type, valueOf(values, c.state)), c.name)
            << static_cast<int>(type) << " " << int{initial};
    }
  }
}

}  // namespace
}  // namespace kori::platform
