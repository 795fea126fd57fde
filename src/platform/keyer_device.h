// SPDX-License-Identifier: GPL-3.0-or-later
// A keyer that takes text and times the Morse itself: a Winkeyer on a serial
// line, cwdaemon over UDP, the rig's own keyer through hamlib. The platform
// opens one for a port whose target names it (Platform::keyerDevice()); the
// cw layer's TextKeyer hands it a transmission as text and follows what it
// reports as keyed. Every call returns at once: waiting is the caller's.
#pragma once

#include <string>
#include <string_view>

namespace kori::platform {

// How the device tells what it has keyed.
enum class KeyedReport {
  PerCharacter,  // each character as it is keyed (the Winkeyer's echo)
  PerText,       // once per text handed over, after its last character (cwdaemon's reply)
  None,          // nothing: the caller paces word by word on its own clock
};

struct KeyerTraits {
  KeyedReport report = KeyedReport::None;
  // Takes a speed change between buffered characters (queueSpeed), so a
  // message of two speeds goes over as one text.
  bool speedInBuffer = false;
  // The speeds and the PTT lead the device accepts; the caller holds the
  // values it asks for to these, the lead rounded up to a whole step.
  int slowestWpm = 5;
  int fastestWpm = 60;
  int longestLeadMs = 0;
  int leadStepMs = 1;
  // Has a sidetone of its own that setSidetone switches.
  bool ownSidetone = false;
  // Holds PTT on request (holdPtt) across the texts handed over, where it
  // would otherwise drop PTT whenever it runs out of text.
  bool holdsPtt = false;
};

// What the device said since the last poll.
struct KeyerReport {
  int charactersKeyed = 0;  // PerCharacter: characters keyed, word spaces included
  int textsKeyed = 0;       // PerText: texts of which the last character was keyed
  bool breakIn = false;     // the operator touched the paddle: the text was dropped
  bool lost = false;        // the device went away; nothing more is keyed
  bool answered = false;    // it said anything at all: an answer to ask() included
};

// Where the open of a device stands that went on opening after its opener
// returned (a rig behind a slow link): the port tells the operator while it
// lasts and how it ended.
struct KeyerOpening {
  enum class State { Open, Opening, Failed };
  State state = State::Open;
  std::string problem;  // Failed: why
};

class KeyerDevice {
 public:
  virtual ~KeyerDevice() = default;
  virtual const KeyerTraits& traits() const = 0;

  // The speed from now on, also of what is already buffered where the device
  // allows it. REQUIRES: within the traits' range.
  virtual void setSpeed(int wpm) = 0;
  // speedInBuffer only: the speed of the text handed over after this call.
  virtual void queueSpeed(int wpm) = 0;
  // The PTT lead ahead of the first key-down of a transmission.
  virtual void setLead(int ms) = 0;
  // Characters of the Morse table and ' ' for a word space; the device keys
  // them after what it holds.
  virtual void sendText(std::string_view text) = 0;
  // Drops whatever the device holds, at once, and releases PTT.
  virtual void abort() = 0;
  virtual void setSidetone(bool on) = 0;
  virtual KeyerReport poll() = 0;
  // Never waits. Text handed over while Opening is not keyed: it would go on
  // the air late.
  virtual KeyerOpening opening() { return {}; }

  // The program's state at open: the device's own settings reset to the
  // speed, the lead and the sidetone the operator sees.
  virtual void start(int wpm, int leadMs, bool sidetone) {
    setSpeed(wpm);
    if (traits().longestLeadMs > 0) setLead(leadMs);
    if (traits().ownSidetone) setSidetone(sidetone);
  }
  // A sign of life is wanted at once (its report is overdue): the device
  // answers in a later poll (answered), with what it keyed by then.
  virtual void ask() {}
  // The caller gave up waiting for an answer: the device is lost from now on
  // and every later poll says so (the port that holds it drops it).
  virtual void giveUp() {}
  // holdsPtt only: PTT on until released, whatever the text in between.
  virtual void holdPtt(bool) {}
};

}  // namespace kori::platform
