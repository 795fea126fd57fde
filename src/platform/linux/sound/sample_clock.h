// SPDX-License-Identifier: GPL-3.0-or-later
// Maps the monotonic clock onto the sample positions of a sound stream, so
// that an on or off stamped at a time is heard at the matching sample, after
// a constant lead. The sound card's clock drifts against the monotonic one
// (some 100 ppm), and the stream restarts after an underrun, so the mapping
// follows the measured playing position: slowly for drift, at once for a jump.
#pragma once

#include <cstdint>

namespace kori::platform {

class SampleClock {
 public:
  // lead: frames between the playing position and where a new event goes;
  // at least what the device buffers, so events land ahead of the rendering.
  SampleClock(int sampleRate, std::int64_t leadFrames);

  // The frame that was playing at micros (frames written minus device delay).
  void observe(std::int64_t micros, std::int64_t playingFrame);
  bool anchored() const { return anchored_; }

  // The frame at which an event stamped at micros is to sound.
  // REQUIRES: anchored().
  std::int64_t frameFor(std::int64_t micros) const;

 private:
  double framesAt(std::int64_t micros) const;

  int sampleRate_;
  std::int64_t leadFrames_;
  bool anchored_ = false;
  std::int64_t originMicros_ = 0;  // keeps the doubles small
  double offsetFrames_ = 0;        // playing frame = elapsed * rate + offset
};

}  // namespace kori::platform
