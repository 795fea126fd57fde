// The register values of the key line and how they reach the device lines.
#pragma once

#include <cstdint>

#include "platform/linux/ports_list.h"

namespace kori::platform {

// Serial modem control value: bit 0 = DTR (key), bit 1 = RTS (PTT).
inline constexpr std::uint8_t kSerialDtrBit = 0x01;
inline constexpr std::uint8_t kSerialRtsBit = 0x02;

// Parallel control register, low nibble: STROBE 0x01, AUTOFD 0x02, INIT 0x04,
// SELECT-IN 0x08. Idle is SELECT-IN alone.
inline constexpr std::uint8_t kParallelStrobe = 0x01;
inline constexpr std::uint8_t kParallelSelectIn = 0x08;
inline constexpr std::uint8_t kParallelIdleControl = 0x08;
inline constexpr std::uint8_t kParallelWritableBits = 0x0F;

// The register value of the idle state as a freshly opened port reads it.
inline constexpr std::uint8_t idleValueOf(PortType type) {
  return type == PortType::Serial ? 0 : kParallelIdleControl;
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
