// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone's samples, rendered offline from timestamped on/off events:
// a continuous-phase sine whose every on and off starts a raised-cosine edge
// at the exact sample of its event, so a tone lasts exactly from its on to
// its off (measured at half amplitude) and clicks are kept out. Pure: the
// sound thread feeds it, tests render known patterns into buffers.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace kori::platform {

struct ToneEvent {
  std::int64_t frame = 0;  // sample position from the start of the stream
  int hertz = 0;           // 0 = off
};

class ToneGenerator {
 public:
  static constexpr int kQueueCapacity = 256;
  static constexpr int kDefaultEdgeMicros = 4500;

  // amplitude: the peak as a fraction of full scale.
  explicit ToneGenerator(int sampleRate = 48000, int maxEdgeMicros = kDefaultEdgeMicros,
                         double amplitude = 0.4);

  // Queues an event. One earlier than the last queued event, or than the
  // next sample to render, takes effect at that point instead. False when the
  // queue is full (the event is dropped).
  bool schedule(ToneEvent event);

  // Renders the next frames samples (mono, signed 16 bit).
  void render(std::int16_t* out, std::size_t frames);

  std::int64_t position() const { return position_; }
  int sampleRate() const { return sampleRate_; }
  // The peak sample value of a tone at full level.
  int peakSample() const;
  // Edge length of the tone now sounding (or last sounded), in frames.
  int edgeFrames() const { return edgeFrames_; }
  // Never longer than a quarter of the shortest recent key-down, so a dot
  // reaches full level; at most maxEdgeMicros.
  int edgeFramesFor(std::int64_t keyDownFrames) const;

 private:
  static constexpr int kRecentKeyDowns = 8;

  void apply(const ToneEvent& event);
  double envelope() const;

  int sampleRate_;
  int maxEdgeFrames_;
  double amplitude_;

  std::array<ToneEvent, kQueueCapacity> queue_{};
  int queueHead_ = 0;
  int queueSize_ = 0;
  std::int64_t lastQueuedFrame_ = 0;

  std::int64_t position_ = 0;
  double phase_ = 0;  // radians, runs on through silence: no phase jumps
  double phaseStep_ = 0;
  bool on_ = false;
  int level_ = 0;  // steps up the edge, 0..edgeFrames_
  int edgeFrames_ = 1;
  std::int64_t onFrame_ = 0;
  std::array<std::int64_t, kRecentKeyDowns> recentKeyDowns_{};  // 0 = none yet
  int recentNext_ = 0;
};

}  // namespace kori::platform
