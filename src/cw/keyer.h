// SPDX-License-Identifier: GPL-3.0-or-later
// The keyer: what turns a transmission into PTT, key-down and silence. Its
// callers hand it what is sent, not line bits: a source of characters with
// their dot lengths and of the gaps between words, pulled one item at a time,
// so that what comes later may still change while the first characters go
// out (the call field is read afresh before each of its characters, a speed
// key changes the rest of a message).
//
// A keyer that takes text (a keyer chip on a serial line, a keying daemon,
// the rig's own keyer) implements the same interface: send() pulls items only
// as far ahead of its device as the device needs and hands them over as text
// (a gap as a space, a new dot length as the device's speed, the lead as its
// PTT lead), keeps calling host.showScreen() and host.takeWaitingKey() while
// it waits on the device, calls sent() as the device reports each character
// keyed and finished() once the device is done. Its stop() sends the
// device's own abort, so what the device holds is dropped at once, and pulls
// nothing more; changeSpeed() sends the new speed at once. A touch of the
// device's paddle is passed to host.breakIn().
#pragma once

#include <cstdint>

namespace kori::cw {

// One piece of a transmission.
struct SendItem {
  enum class Kind { Character, Gap, End };
  Kind kind = Kind::End;
  char character = 0;        // Character: keyed by its Morse pattern
  std::uint8_t units = 0;    // Gap: silence of this many units
  std::uint16_t unitMs = 0;  // the dot length it goes at
  // Time went by outside the transmission before this item (a key waited
  // for, a message sent in between): it starts now, not on the schedule.
  bool fromNow = false;
};

inline SendItem characterItem(char character, std::uint16_t unitMs) {
  return {SendItem::Kind::Character, character, 0, unitMs, false};
}
inline SendItem gapItem(std::uint8_t units, std::uint16_t unitMs) {
  return {SendItem::Kind::Gap, 0, units, unitMs, false};
}
inline SendItem endItem() { return {}; }

// What a transmission is made of, pulled by the keyer one item at a time.
class SendSource {
 public:
  virtual ~SendSource() = default;
  // PTT is on: what is prepared here takes place inside the PTT lead time.
  virtual void begin() {}
  // The next item, asked for when the keyer is ready for it; End closes the
  // transmission.
  virtual SendItem next() = 0;
  // Progress, as finely as the keyer can tell: the item has gone out.
  virtual void sent(const SendItem&) {}
  // The text has gone out, or was stopped; the line goes idle next.
  virtual void finished() {}
  // Items come as the operator types them (the keyboard sender): a keyer
  // that takes text hands each over as it comes instead of gathering a word
  // or a piece of one speed first.
  virtual bool typedLive() const { return false; }
};

// What a keyer needs done above it while it keys: cw never draws and never
// reads a key itself.
class KeyerHost {
 public:
  virtual ~KeyerHost() = default;
  // A wait follows: the terminal is to show every change made so far.
  virtual void showScreen() = 0;
  // When a key is waiting and this transmission takes keys between its
  // elements, reads and carries out that one key; returns whether it did.
  // The time it takes lies outside the keying schedule.
  virtual bool takeWaitingKey() = 0;
  // The operator touched the paddle of a keyer that takes text, which has
  // dropped what it held: a message stops as it does on Esc.
  virtual void breakIn() {}
};

class Keyer {
 public:
  virtual ~Keyer() = default;

  // Takes the keying port of the choice (1..6 = COM1..COM4, LPT1, LPT2),
  // which openKeyer has just opened on the platform, and leaves it idle.
  virtual void open(int portChoice) = 0;
  // One transmission: PTT on, source.begin(), the lead of leadMs from the PTT
  // edge, the items pulled from the source up to its End, source.finished(),
  // and the line idle, also when an exception unwinds through the send. A
  // send started while another runs (a message from the keyboard sender) is
  // a transmission of its own, which leaves the line idle; the outer one then
  // raises PTT and waits its lead again before its next key-down, so PTT
  // always leads the key.
  virtual void send(SendSource& source, std::uint16_t leadMs, KeyerHost& host) = 0;
  // Ends the transmission in progress early; nothing happens when none runs.
  // A keyer that times the Morse itself finishes the character being keyed
  // and keys no other: it still asks the source for what follows, so the
  // source can close the text with a gap, and ends at the next character or
  // at the End.
  virtual void stop() = 0;
  // The dot length of the transmission in progress from its next wait on,
  // the rest of the character being keyed included.
  virtual void changeSpeed(std::uint16_t unitMs) = 0;
  // The operator switched the sidetone (contest::state.soundOn): a keyer
  // with a tone of its own follows; the others read soundOn as they key.
  virtual void setSidetone(bool) {}
  // Between transmissions: whether the operator touched the keyer's paddle
  // since the last look (the automatic CQ stops on it).
  virtual bool takeBreakIn() { return false; }
};

// The program's one keyer: the one that took the opened port, the software
// keyer before a port is opened and after a keyer that takes text was lost
// (timing and sidetone go on without a line, as after a lost line).
Keyer& keyer();
// Opens the keying port of the choice on the platform and gives it to the
// keyer that serves it: TextKeyer when the port is a keyer that takes text
// (platform::Platform::keyerDevice()), else the software keyer; the line idle.
void openKeyer(int portChoice);
// A keyer that takes text and was lost: one try to open its target again,
// and the text keyer takes the port once it is back.
void reopenLostKeyer();
// A keyer in place of the port's own, for tests; nullptr takes it out again.
void installKeyer(Keyer* keyer);

}  // namespace kori::cw
