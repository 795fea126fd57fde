// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/sound/sample_clock.h"

#include <cmath>

namespace kori::platform {

namespace {

// One in 64 of each measured error is taken: measurements jitter by a
// period, drift is tiny and steady.
constexpr double kFollowShare = 1.0 / 64;

}  // namespace

SampleClock::SampleClock(int sampleRate, std::int64_t leadFrames)
    : sampleRate_(sampleRate), leadFrames_(leadFrames) {}

double SampleClock::framesAt(std::int64_t micros) const {
  return static_cast<double>(micros - originMicros_) * sampleRate_ / 1e6;
}

void SampleClock::observe(std::int64_t micros, std::int64_t playingFrame) {
  if (!anchored_) {
    originMicros_ = micros;
    anchored_ = true;
    offsetFrames_ = static_cast<double>(playingFrame);
    return;
  }
  double error = static_cast<double>(playingFrame) - (framesAt(micros) + offsetFrames_);
  // More than a tenth of a second off: the stream restarted, follow at once.
  if (std::abs(error) > sampleRate_ / 10.0) {
    offsetFrames_ += error;
  } else {
    offsetFrames_ += error * kFollowShare;
  }
}

std::int64_t SampleClock::frameFor(std::int64_t micros) const {
  return std::llround(framesAt(micros) + offsetFrames_) + leadFrames_;
}

}  // namespace kori::platform
