// SPDX-License-Identifier: GPL-3.0-or-later
// The keyer of a port that is a keyer taking text (platform::KeyerDevice: a
// keyer chip, a keying daemon, the rig's own keyer). A transmission goes to
// the device as text with its speeds, only as far ahead as the device needs,
// and its progress follows what the device reports keyed:
// - a device that echoes each character gets a couple of characters ahead
//   of its echo, so a call corrected while it is keyed goes out corrected;
// - a device that reports per text gets pieces of one speed, each pulled
//   and handed over after the previous one was keyed, with the word gap kept
//   at the end of the piece before: a word at a time where the device cannot
//   buffer a speed change, so a speed key bites from the next word, with PTT
//   held across the words where the device can hold it;
// - a device that reports nothing gets a word at a time, paced by the
//   program's own clock at the speed it was told.
// A device that takes speed changes into its buffer gets them there, between
// the characters they belong to. The program's own sidetone stays silent:
// the device's progress comes too late for a tone.
//
// A report later than the text's keying time at the device's speed and a
// second makes the device be asked for a sign of life; without an answer
// within half a second it is given up as lost, the keys taken all along.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cw/keyer.h"
#include "platform/keyer_device.h"

namespace kori::cw {

class TextKeyer : public Keyer {
 public:
  void open(int portChoice) override;
  void send(SendSource& source, std::uint16_t leadMs, KeyerHost& host) override;
  // At once: the device drops what it holds, its PTT drops, and nothing more
  // is pulled or handed over.
  void stop() override;
  // The device's speed, at once.
  void changeSpeed(std::uint16_t unitMs) override;
  void setSidetone(bool on) override;
  bool takeBreakIn() override;

 private:
  // Items pulled that go to the device together.
  struct Piece {
    std::vector<SendItem> items;
    std::string text;
    std::uint16_t unitMs = 0;  // of its text; 0 while it has none
    bool complete = false;
  };
  struct Transmission {
    Transmission(SendSource& source, KeyerHost& host) : source(source), host(host) {}
    SendSource& source;
    KeyerHost& host;
    bool stopped = false;
    bool pulledEnd = false;
    bool holdsPtt = false;  // the device holds PTT for it from the first text to the end
    std::int64_t leadMicros = 0;
    std::optional<SendItem> held;  // pulled, opens the next piece
    Piece piece;
  };
  // An item handed over, waiting for the device to report it keyed.
  struct Handed {
    Transmission* transmission;
    SendItem item;
    // The count of characters or texts the device reports keyed by then, or
    // for a device that reports nothing the clock's time.
    std::int64_t due;
    // For a device that reports: when its report is overdue and the device
    // is asked whether it is still there.
    std::int64_t latest;
  };

  // Pulls an item or hands a piece over; false when neither may happen yet.
  bool step(platform::KeyerDevice& device, Transmission& transmission);
  bool mayPull(const platform::KeyerTraits& traits, const Transmission& transmission) const;
  void addToPiece(const platform::KeyerTraits& traits, Transmission& transmission,
                  const SendItem& item);
  bool handOver(platform::KeyerDevice& device, Transmission& transmission);
  // Reads the device's report; a touch of its paddle goes to the host of the
  // transmission, or is kept for takeBreakIn() between transmissions.
  void collect(platform::KeyerDevice& device, Transmission* transmission);
  bool isDone(Handed& handed);
  // Asks a device whose report is overdue, and gives it up when it does not
  // answer; false once it is given up.
  bool watchReports(platform::KeyerDevice& device, bool spoke);
  void lost();
  void raisePtt(platform::KeyerDevice& device);
  void releasePtt();
  bool holdsItemsOf(const Transmission& transmission) const;
  void forget(const Transmission& transmission);
  // The device holds nothing any more (an abort, a break-in, a loss).
  void dropHanded();
  void wait(KeyerHost& host);

  Transmission* current_ = nullptr;  // the innermost send running
  std::deque<Handed> handed_;
  std::int64_t handedCount_ = 0;  // characters or texts handed over
  std::int64_t keyedCount_ = 0;   // of those, reported keyed
  std::int64_t busyUntil_ = 0;    // done by then on the program's clock
  platform::KeyedReport report_ = platform::KeyedReport::None;
  int deviceWpm_ = 0;               // the speed the device keys next at; 0 = not known
  std::uint16_t deviceUnitMs_ = 0;  // the dot length that speed was told for
  int deviceLead_ = -1;
  std::uint16_t lastPulledUnitMs_ = 0;
  bool breakInSeen_ = false;
  std::int64_t askedAt_ = -1;  // when an overdue device was asked; -1 = not asked
  bool pttHeld_ = false;       // the device holds PTT at the program's request
  std::int64_t pttSince_ = 0;
};

// The speed a device is told for a dot length: 1200 / unitMs WPM, rounded,
// held to the device's range.
int wpmFor(std::uint16_t unitMs, const platform::KeyerTraits& traits);
// The PTT lead a device is told: rounded up to its step and held to its
// range, so never shorter than asked where the range allows.
int leadFor(std::uint16_t leadMs, const platform::KeyerTraits& traits);

}  // namespace kori::cw
