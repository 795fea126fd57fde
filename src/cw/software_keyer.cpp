// SPDX-License-Identifier: GPL-3.0-or-later
#include "cw/software_keyer.h"

#include <exception>
#include <utility>

#include "contest/contest_state.h"
#include "cw/morse.h"
#include "platform/platform.h"

namespace kori::cw {
namespace {

using platform::LineState;

platform::Platform& os() { return platform::current(); }

std::int64_t micros(int units, std::uint16_t unitMs) {
  return static_cast<std::int64_t>(units) * unitMs * 1000;
}

// Puts the line idle when the program ends (an exception) in the middle of a
// transmission, so the transmitter is never left keyed.
class IdleOnUnwind {
 public:
  IdleOnUnwind() = default;
  IdleOnUnwind(const IdleOnUnwind&) = delete;
  IdleOnUnwind& operator=(const IdleOnUnwind&) = delete;
  ~IdleOnUnwind() {
    if (std::uncaught_exceptions() > exceptions_) os().setLine(LineState::Idle);
  }

 private:
  int exceptions_ = std::uncaught_exceptions();
};

// PTT on and its lead, the time line starting anew at the PTT edge.
void raisePtt(KeyingSchedule& schedule, KeyerHost& host) {
  os().setLine(LineState::Ptt);
  schedule = startSchedule(schedule.leadMicros);
  waitSilence(schedule, schedule.leadMicros, host);
}

}  // namespace

void keyCharacter(KeyingSchedule& schedule, char code, const std::uint16_t& unitMs,
                  KeyerHost& host) {
  if (!hasMorseEntry(code)) return;
  auto checkKeys = [&schedule, &host] {
    if (host.takeWaitingKey()) schedule.interrupted = true;
  };
  for (char digit : morsePattern(code)) {
    if (!schedule.pttOn) raisePtt(schedule, host);
    host.showScreen();
    // Timed from just before the line write, as the key-up's write follows
    // its wake: both writes take as long, so the line sees the length.
    startKeyDown(schedule, micros(digit - '0', unitMs));
    os().setLine(LineState::KeyDown);
    if (contest::state.soundOn) os().toneOn(kSidetoneHertz);
    waitKeyDown(schedule);
    os().setLine(LineState::Ptt);
    os().toneOff();
    checkKeys();
    waitSilence(schedule, micros(1, unitMs), host);
    checkKeys();
  }
  waitSilence(schedule, micros(2, unitMs), host);
  checkKeys();
}

void SoftwareKeyer::open(int) { os().setLine(LineState::Idle); }

void SoftwareKeyer::send(SendSource& source, std::uint16_t leadMs, KeyerHost& host) {
  Transmission transmission;
  // A send nested in another leaves the line idle under the outer one.
  struct Current {
    Transmission*& current;
    Transmission* outer;
    ~Current() {
      current = outer;
      if (outer != nullptr) outer->schedule.pttOn = false;
    }
  } restore{current_, std::exchange(current_, &transmission)};
  IdleOnUnwind idleOnUnwind;

  os().setLine(LineState::Ptt);
  // The lead time runs from the PTT edge; the source's preparations take place in it.
  KeyingSchedule& schedule = transmission.schedule;
  schedule = startSchedule(micros(1, leadMs));
  source.begin();
  waitSilence(schedule, schedule.leadMicros, host);
  for (SendItem item = source.next(); item.kind != SendItem::Kind::End; item = source.next()) {
    if (item.fromNow) schedule.interrupted = true;
    if (item.kind == SendItem::Kind::Gap) {
      waitSilence(schedule, micros(item.units, item.unitMs), host);
    } else {
      if (transmission.stopped) break;
      transmission.unitMs = item.unitMs;
      keyCharacter(schedule, item.character, transmission.unitMs, host);
    }
    source.sent(item);
  }
  source.finished();
  os().setLine(LineState::Idle);
  os().toneOff();
}

void SoftwareKeyer::stop() {
  if (current_ != nullptr) current_->stopped = true;
}

void SoftwareKeyer::changeSpeed(std::uint16_t unitMs) {
  if (current_ != nullptr) current_->unitMs = unitMs;
}

}  // namespace kori::cw
