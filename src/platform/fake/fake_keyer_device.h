// SPDX-License-Identifier: GPL-3.0-or-later
// A keyer that takes text, for tests: it keys what it is handed on the
// platform's virtual clock, at the speed it was told, with the standard
// timing (a unit of 1200 / WPM ms, a dash of three, a gap of one between
// elements, three after a character, seven between words), and reports
// progress as its traits say. Every call is recorded with its virtual time;
// a call its traits do not allow is recorded as a fault. Break-in and loss
// are played at given times.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/keyer_device.h"
#include "platform/platform.h"

namespace kori::platform {

class FakeKeyerDevice : public KeyerDevice {
 public:
  struct Call {
    std::int64_t atMicros;
    // "speed 25", "queue 40", "lead 50", "text TEST ", "abort", "sidetone on",
    // "ask", "give up", "ptt on", "ptt off"
    std::string what;
  };
  // One character as keyed: from its first key-down (a space: from its start)
  // to the end of its gap.
  struct Keyed {
    char character;
    int wpm;
    std::int64_t startMicros;
    std::int64_t endMicros;
  };

  FakeKeyerDevice(Platform& clock, KeyerTraits traits);

  // Scripts. At the first poll from that time on the device reports a touch
  // of its paddle (what it held is dropped), or its loss (it keys nothing
  // more and every later poll reports it lost).
  void breakInAt(std::int64_t micros) { breakInAt_ = micros; }
  void loseAt(std::int64_t micros) { loseAt_ = micros; }
  // The device keys on but its reports never arrive (lost replies), nor do
  // its answers when it is asked (a daemon stopped, a line gone quiet).
  void muteReports() { muted_ = true; }
  // Its reports are lost but it answers when asked, with what it keyed.
  void answerAsks() { answersAsks_ = true; }

  // Records, brought up to the clock's time.
  const std::vector<Call>& calls() const { return calls_; }
  void clearCalls() { calls_.clear(); }
  std::vector<std::string> callsWithout(std::string_view prefix) const;
  const std::vector<Keyed>& keyed();
  // The characters keyed so far, word spaces included.
  std::string keyedText();
  // What the device holds that is not keyed yet, the one being keyed included.
  bool holdsText();
  bool pttOn() { return pttHeld_ || holdsText(); }
  bool pttHeld() const { return pttHeld_; }
  // Calls the traits do not allow (a queued speed without speedInBuffer, a
  // speed or lead out of range, a character it cannot key, a call after its
  // loss): each with its time.
  const std::vector<std::string>& faults() const { return faults_; }
  bool reportedLost() const { return reportedLost_; }
  int sidetoneSwitches() const { return sidetoneSwitches_; }
  bool sidetoneOn() const { return sidetoneOn_; }

  // KeyerDevice.
  const KeyerTraits& traits() const override { return traits_; }
  void setSpeed(int wpm) override;
  void queueSpeed(int wpm) override;
  void setLead(int ms) override;
  void sendText(std::string_view text) override;
  void abort() override;
  void setSidetone(bool on) override;
  KeyerReport poll() override;
  void ask() override;
  void giveUp() override;
  void holdPtt(bool on) override;

 private:
  struct Held {
    char character = 0;
    int queuedWpm = 0;  // a speed change between buffered characters, instead of a character
    std::int64_t handedMicros = 0;
    bool endsText = false;
    bool afterIdle = false;  // PTT went on for it: the lead runs first
  };
  struct InProgress {
    Held held;
    int wpm = 0;
    std::int64_t startMicros = 0;
    std::int64_t endMicros = 0;
  };

  void record(std::string what);
  void fault(const std::string& what);
  void checkSpeed(int wpm);
  // Keys on to the clock's time.
  void advance();
  void dropAll();

  Platform& clock_;
  KeyerTraits traits_;
  std::vector<Call> calls_;
  std::vector<std::string> faults_;
  std::vector<Keyed> keyed_;
  std::deque<Held> held_;
  std::optional<InProgress> current_;
  int wpm_ = 20;
  int leadMs_ = 0;
  std::int64_t freeAt_ = 0;  // when the last character ended; PTT drops then
  int charactersSincePoll_ = 0;
  int textsSincePoll_ = 0;
  std::int64_t breakInAt_ = -1;
  std::int64_t loseAt_ = -1;
  bool lost_ = false;
  bool muted_ = false;
  bool answersAsks_ = false;
  bool askPending_ = false;
  bool pttHeld_ = false;
  bool reportedLost_ = false;
  bool sidetoneOn_ = false;
  int sidetoneSwitches_ = 0;
};

// Units of one character at the standard timing, its three-unit gap included;
// a word space is four more. 0 for a character the fake cannot key.
int fakeKeyerUnits(char character);

}  // namespace kori::platform
