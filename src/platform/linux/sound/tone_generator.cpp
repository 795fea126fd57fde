// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/sound/tone_generator.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kori::platform {

ToneGenerator::ToneGenerator(int sampleRate, int maxEdgeMicros, double amplitude)
    : sampleRate_(sampleRate),
      maxEdgeFrames_(
          std::max(1, static_cast<int>(std::int64_t{maxEdgeMicros} * sampleRate / 1000000))),
      amplitude_(std::clamp(amplitude, 0.0, 1.0)),
      edgeFrames_(maxEdgeFrames_) {}

bool ToneGenerator::schedule(ToneEvent event) {
  if (queueSize_ == kQueueCapacity) return false;
  event.frame = std::max({event.frame, lastQueuedFrame_, position_});
  lastQueuedFrame_ = event.frame;
  queue_[(queueHead_ + queueSize_) % kQueueCapacity] = event;
  ++queueSize_;
  return true;
}

int ToneGenerator::peakSample() const { return static_cast<int>(std::lround(amplitude_ * 32767)); }

int ToneGenerator::edgeFramesFor(std::int64_t keyDownFrames) const {
  std::int64_t shortest = keyDownFrames;
  for (std::int64_t length : recentKeyDowns_) {
    if (length > 0 && (shortest <= 0 || length < shortest)) shortest = length;
  }
  std::int64_t edge = maxEdgeFrames_;
  if (shortest > 0) edge = std::min<std::int64_t>(edge, shortest / 4);
  return static_cast<int>(std::max<std::int64_t>(edge, 1));
}

void ToneGenerator::apply(const ToneEvent& event) {
  if (event.hertz > 0) {
    phaseStep_ = 2 * std::numbers::pi * event.hertz / sampleRate_;
    if (on_) return;  // a new pitch mid-tone: no new edge
    on_ = true;
    onFrame_ = event.frame;
    // The off of this tone may already be queued: then its length counts too.
    std::int64_t length = 0;
    for (int i = 0; i < queueSize_; ++i) {
      const ToneEvent& next = queue_[(queueHead_ + i) % kQueueCapacity];
      if (next.hertz == 0) {
        length = next.frame - event.frame;
        break;
      }
    }
    // Start the edge afresh only from silence; a tone still fading rises
    // again from where it is.
    if (level_ == 0) edgeFrames_ = edgeFramesFor(length);
    return;
  }
  if (!on_) return;
  on_ = false;
  recentKeyDowns_[recentNext_] = std::max<std::int64_t>(event.frame - onFrame_, 1);
  recentNext_ = (recentNext_ + 1) % kRecentKeyDowns;
}

double ToneGenerator::envelope() const {
  if (level_ >= edgeFrames_) return 1.0;
  if (level_ <= 0) return 0.0;
  return 0.5 - 0.5 * std::cos(std::numbers::pi * level_ / edgeFrames_);
}

void ToneGenerator::render(std::int16_t* out, std::size_t frames) {
  const double peak = amplitude_ * 32767;
  for (std::size_t i = 0; i < frames; ++i) {
    while (queueSize_ > 0 && queue_[queueHead_].frame <= position_) {
      ToneEvent event = queue_[queueHead_];
      queueHead_ = (queueHead_ + 1) % kQueueCapacity;
      --queueSize_;
      apply(event);
    }
    if (on_) {
      level_ = std::min(level_ + 1, edgeFrames_);
    } else if (level_ > 0) {
      level_ = std::min(level_, edgeFrames_) - 1;
    }
    double level = envelope();
    out[i] =
        level == 0.0 ? 0 : static_cast<std::int16_t>(std::lround(peak * level * std::sin(phase_)));
    phase_ += phaseStep_;
    if (phase_ >= 2 * std::numbers::pi) phase_ -= 2 * std::numbers::pi;
    ++position_;
  }
}

}  // namespace kori::platform
