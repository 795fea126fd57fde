// SPDX-License-Identifier: GPL-3.0-or-later
// The register values of the key line and how they reach the device lines.
#pragma once

#include <cstdint>

#include "platform/linux/key_lines/ports_list.h"
#include "platform/platform.h"

namespace kori::platform {

// Serial modem control value: bit 0 = DTR (key), bit 1 = RTS (PTT).
inline constexpr std::uint8_t kSerialDtrBit = 0x01;
inline constexpr std::uint8_t kSerialRtsBit = 0x02;

// Parallel control register, low nibble: STROBE 0x01, AUTOFD 0x02, INIT 0x04,
// SELECT-IN 0x08. Idle is SELECT-IN alone, PTT adds STROBE and INIT, key-down
// is STROBE and INIT without SELECT-IN.
inline constexpr std::uint8_t kParallelStrobe = 0x01;
inline constexpr std::uint8_t kParallelSelectIn = 0x08;
inline constexpr std::uint8_t kParallelIdleControl = 0x08;
inline constexpr std::uint8_t kParallelPttControl = 0x0D;
inline constexpr std::uint8_t kParallelKeyDownControl = 0x05;
inline constexpr std::uint8_t kParallelWritableBits = 0x0F;

// The register value of the idle state as a freshly opened port reads it.
inline constexpr std::uint8_t idleValueOf(PortType type) {
  return type == PortType::Serial ? 0 : kParallelIdleControl;
}

// The register values of the three line states of an opened port.
struct LineValues {
  std::uint8_t idle = 0;
  std::uint8_t ptt = 0;
  std::uint8_t keyDown = 0;
};

// Serial: 0, 2 (RTS), 3 (RTS and DTR), OUT1 and OUT2 off, whatever the
// register held. Parallel: 8, D and 5 in the low nibble under the upper bits
// the control register held at open (interrupt enable, direction), which keep
// their value.
inline constexpr LineValues lineValuesFor(PortType type, std::uint8_t initialValue) {
  if (type == PortType::Serial)
    return {0, kSerialRtsBit, static_cast<std::uint8_t>(kSerialRtsBit | kSerialDtrBit)};
  auto high = static_cast<std::uint8_t>(initialValue & 0xF0);
  return {static_cast<std::uint8_t>(high | kParallelIdleControl),
          static_cast<std::uint8_t>(high | kParallelPttControl),
          static_cast<std::uint8_t>(high | kParallelKeyDownControl)};
}

inline constexpr std::uint8_t valueOf(const LineValues& values, LineState state) {
  switch (state) {
    case LineState::Ptt:
      return values.ptt;
    case LineState::KeyDown:
      return values.keyDown;
    case LineState::Idle:
      break;
  }
  return values.idle;
}

// "IDLE", "PTT" or "KEY" for a register value of the port type. Serial: DTR
// keys, RTS alone is PTT. Parallel: STROBE is set in PTT and key-down, and
// key-down clears SELECT-IN (idle 8, PTT D, key 5 in the low nibble).
inline constexpr const char* lineStateName(PortType type, std::uint8_t value) {
  if (type == PortType::Serial) {
    if (value & kSerialDtrBit) return "KEY";
    return (value & kSerialRtsBit) ? "PTT" : "IDLE";
  }
  if (!(value & kParallelStrobe)) return "IDLE";
  return (value & kParallelSelectIn) ? "PTT" : "KEY";
}

}  // namespace kori::platform
