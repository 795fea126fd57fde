// SPDX-License-Identifier: GPL-3.0-or-later
// A Winkeyer for the tests, on a pseudo-terminal: the code under test opens
// deviceName() as it would open the chip's serial port. A thread reads what
// the host writes, holds it to the host protocol (any byte the protocol does
// not allow at that point is noted in violations()), answers host open with a
// version byte, keeps the buffer and keys it on the real clock at the speeds
// commanded, buffered speed changes where they stand, into a trace; it echoes
// each character once keyed and obeys clear buffer, host close and the PTT
// command (taken at once, as the host sends it with an empty buffer).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kori::testing {

class FakeWinkeyer {
 public:
  using Clock = std::chrono::steady_clock;

  struct Options {
    int version = 23;     // the answer to host open
    bool answers = true;  // false: a chip that says nothing
  };

  enum class EventKind { HostOpen, HostClose, PttOn, PttOff, KeyDown, KeyUp, Cleared, BreakIn };
  struct Event {
    EventKind kind;
    Clock::time_point at;
  };

  // A character as keyed: its first key-down, its last key-up and its speed.
  struct Keyed {
    char character;  // ' ' for a word space; '"' for the merged S N
    int wpm;
    Clock::time_point start;
    Clock::time_point end;
  };

  FakeWinkeyer() : FakeWinkeyer(Options{}) {}
  explicit FakeWinkeyer(Options options);
  ~FakeWinkeyer();
  FakeWinkeyer(const FakeWinkeyer&) = delete;
  FakeWinkeyer& operator=(const FakeWinkeyer&) = delete;

  const std::string& deviceName() const { return deviceName_; }

  // The operator touches the paddle: the buffer is dropped and the break-in
  // status goes to the host.
  void breakIn();
  // Closes the keyer's side of the line, as when it is unplugged.
  void hangUp();
  // Says nothing more (no echo, no status), the line left open: a chip that hangs.
  void goSilent() { silent_ = true; }

  std::vector<Event> events() const;
  std::vector<Keyed> keyed() const;
  std::string keyedText() const;
  std::vector<std::string> violations() const;
  std::vector<std::uint8_t> received() const;
  // When each received byte was read off the line.
  std::vector<Clock::time_point> receivedAt() const;
  bool isOpen() const;
  bool pttOn() const;
  bool keyDown() const;
  int speed() const;  // the immediate speed, as last set
  int leadMs() const;
  bool sidetoneOn() const;
  bool echoOn() const;
  std::size_t buffered() const;  // bytes waiting in the buffer
  int count(EventKind kind) const;

  // Polls the condition until it holds or the time is up; whether it held.
  static bool waitFor(const std::function<bool()>& condition,
                      std::chrono::milliseconds timeout = std::chrono::milliseconds(3000));

 private:
  struct Entry {
    enum class Kind { Character, Merged, Speed, CancelSpeed } kind;
    char character = 0;
    std::string pattern;  // Character, Merged: dots and dashes
    int wpm = 0;          // Speed
    std::size_t bytes = 1;
  };
  struct Element {
    Clock::time_point down, up;
  };

  void run();
  void feed(std::uint8_t byte, Clock::time_point now);
  void command(Clock::time_point now);
  void buffer(Entry entry);
  void advance(Clock::time_point now);
  bool startNext(Clock::time_point start);
  void stopKeying(Clock::time_point now);
  void sendStatus();
  void reply(std::uint8_t byte);
  void violation(std::string what);
  Clock::time_point nextDeadline() const;
  int currentWpm() const { return overrideWpm_ != 0 ? overrideWpm_ : (speed_ != 0 ? speed_ : 20); }
  void record(EventKind kind, Clock::time_point at) { events_.push_back({kind, at}); }

  Options options_;
  std::string deviceName_;
  int master_ = -1;
  int heldSlave_ = -1;  // keeps the line up while the host is not connected
  int wake_ = -1;       // eventfd
  bool stop_ = false;
  bool hangUpWanted_ = false;
  std::atomic<bool> silent_{false};
  bool breakInWanted_ = false;

  mutable std::mutex mutex_;
  std::vector<std::uint8_t> received_;
  std::vector<Clock::time_point> receivedAt_;
  std::vector<std::uint8_t> command_;
  std::deque<Entry> buffer_;
  std::size_t bufferedBytes_ = 0;
  std::vector<Event> events_;
  std::vector<Keyed> keyed_;
  std::vector<std::string> violations_;

  bool open_ = false;
  bool ptt_ = false;
  bool pttHeld_ = false;  // by the host's PTT command
  bool keyDown_ = false;
  int speed_ = 0;
  int overrideWpm_ = 0;
  int leadSteps_ = 0;
  int tailSteps_ = 0;
  bool sidetone_ = true;
  bool echo_ = false;
  std::uint8_t statusSent_ = 0xC0;

  // The character being keyed.
  bool keying_ = false;
  Keyed current_{};
  std::vector<Element> elements_;
  std::size_t edge_ = 0;              // next edge: element edge_ / 2, down when even
  Clock::time_point characterEnd_{};  // the gap after it is over
  Clock::time_point pttOff_{};        // when the buffer stays empty until then
  bool tailRunning_ = false;
  Clock::time_point leadEnd_{};
  bool leading_ = false;

  std::thread thread_;
};

}  // namespace kori::testing
