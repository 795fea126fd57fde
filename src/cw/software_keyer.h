// SPDX-License-Identifier: GPL-3.0-or-later
// The keyer that times the Morse itself: the element schedule of
// keying_schedule.h on the platform's key line, with a 600 Hz sidetone while
// contest::state.soundOn.
#pragma once

#include <cstdint>

#include "cw/keyer.h"
#include "cw/keying_schedule.h"

namespace kori::cw {

inline constexpr int kSidetoneHertz = 600;

class SoftwareKeyer : public Keyer {
 public:
  void open(int portChoice) override;
  void send(SendSource& source, std::uint16_t leadMs, KeyerHost& host) override;
  // Takes effect between characters: the one being keyed is always completed.
  void stop() override;
  void changeSpeed(std::uint16_t unitMs) override;

 private:
  // What a speed key or a stop changes in a transmission while it is keyed,
  // and its time line, which a send nested in it marks as left idle.
  struct Transmission {
    std::uint16_t unitMs = 0;  // read before every wait of the character being keyed
    bool stopped = false;
    KeyingSchedule schedule;
  };

  Transmission* current_ = nullptr;  // the innermost send running
};

// Keys one character on the schedule of its transmission: each element is
// followed by a one-unit gap, the character by two more units; a blank
// character is those two units alone, and codes outside 34..90 key nothing
// and take no time. Each key-down keeps its full length from its own edge.
// `unitMs` is read afresh before every wait; the host is asked for a waiting
// key after each key-up, after each element gap and after the character gap,
// never during a key-down. When the schedule's PTT is off (a nested send
// left the line idle), PTT goes on and the lead runs before the next
// key-down.
void keyCharacter(KeyingSchedule& schedule, char code, const std::uint16_t& unitMs,
                  KeyerHost& host);

}  // namespace kori::cw
