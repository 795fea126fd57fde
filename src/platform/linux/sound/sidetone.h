// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone: a generator thread that plays a sine with soft edges on the
// sound card (ALSA "default", which reaches PipeWire or PulseAudio on a
// desktop), each edge placed at the sample of its monotonic timestamp, so
// tone lengths are exact and only a constant delay is added. Without a sound
// device it stays silent, with no message: alsa-lib's own messages are
// caught before any ALSA call.
#pragma once

#include <cstdint>
#include <memory>

namespace kori::platform {

class Sidetone {
 public:
  Sidetone();
  Sidetone(const Sidetone&) = delete;
  Sidetone& operator=(const Sidetone&) = delete;
  ~Sidetone();

  // Starts the generator thread, which opens the sound device; returns at
  // once. "null" opens a device that takes samples without pacing.
  void start(const char* device = "default");
  void stop();
  // Times are the monotonic clock in microseconds (CLOCK_MONOTONIC).
  void on(int hertz, std::int64_t atMicros);
  void off(std::int64_t atMicros);

  // Whether the device opened (after start, once the thread got that far).
  bool isPlaying() const;
  // Whether the thread gave up or found no device: silent from then on.
  bool isSilent() const;
  // Samples handed to the device so far.
  std::int64_t framesWritten() const;

 private:
  struct Stream;
  std::unique_ptr<Stream> stream_;
};

}  // namespace kori::platform
