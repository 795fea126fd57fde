// The keying port: PTT and key lines of a serial or parallel port.
#pragma once

#include <cstdint>
#include <exception>

namespace kori::cw {

// The register values of the chosen port's three states. A serial port's
// value is its modem control lines (bit 0 DTR = key, bit 1 RTS = PTT), a
// parallel port's the low four bits of its control register.
struct KeyLine {
  std::uint8_t port = 0;          // the choice opened, 1..6 = COM1..COM4, LPT1, LPT2; 0 before
  std::uint8_t initialValue = 0;  // what the register held when the port was opened
  std::uint8_t idleValue = 0;
  std::uint8_t pttValue = 0;
  std::uint8_t keyDownValue = 0;
};

extern KeyLine keyLine;

enum class KeyLineState { Idle, Ptt, KeyDown };

// The three values of a choice; parallel ports keep the register's upper bits.
KeyLine keyLineFor(int choice, std::uint8_t initialValue);
// One write of the state's value to the port; nothing is read back.
void setKeyLine(KeyLineState state);

// Puts the line idle when the program ends (an exception) in the middle of a
// transmission, so the transmitter is never left keyed.
class IdleOnUnwind {
 public:
  IdleOnUnwind() = default;
  IdleOnUnwind(const IdleOnUnwind&) = delete;
  IdleOnUnwind& operator=(const IdleOnUnwind&) = delete;
  ~IdleOnUnwind() {
    if (std::uncaught_exceptions() > exceptions_) setKeyLine(KeyLineState::Idle);
  }

 private:
  int exceptions_ = std::uncaught_exceptions();
};

}  // namespace kori::cw
