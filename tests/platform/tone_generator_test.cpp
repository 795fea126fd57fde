// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone rendered offline: a known on/off pattern must have its edges
// at the sample positions of its events and its envelope within bounds.
#include "platform/linux/sound/tone_generator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "platform/linux/sound/sample_clock.h"

namespace kori::platform {
namespace {

constexpr int kRate = 48000;
constexpr int kHertz = 600;
constexpr int kCycle = kRate / kHertz;  // 80 samples

struct Tone {
  std::int64_t on;
  std::int64_t off;
};

std::vector<std::int16_t> renderPattern(ToneGenerator& generator, const std::vector<Tone>& tones,
                                        std::size_t frames, std::size_t chunk = 0) {
  for (const Tone& tone : tones) {
    generator.schedule({tone.on, kHertz});
    generator.schedule({tone.off, 0});
  }
  std::vector<std::int16_t> samples(frames);
  if (chunk == 0) chunk = frames;
  for (std::size_t done = 0; done < frames; done += chunk)
    generator.render(samples.data() + done, std::min(chunk, frames - done));
  return samples;
}

int peakIn(const std::vector<std::int16_t>& samples, std::int64_t from, std::int64_t to) {
  int peak = 0;
  for (std::int64_t i = from; i < to; ++i) peak = std::max(peak, std::abs(int{samples[i]}));
  return peak;
}

double raisedCosine(int step, int edge) {
  return 0.5 - 0.5 * std::cos(std::numbers::pi * std::min(step, edge) / edge);
}

// Checks one tone of the rendered pattern against its events.
void expectToneAt(const std::vector<std::int16_t>& samples, const Tone& tone, int edge, int peak) {
  SCOPED_TRACE("tone from " + std::to_string(tone.on) + " to " + std::to_string(tone.off));
  EXPECT_EQ(peakIn(samples, tone.on - kCycle, tone.on), 0) << "silent before the onset";
  EXPECT_GT(peakIn(samples, tone.on, tone.on + edge / 2), 0) << "sound starts at the onset";
  // The rise stays under its raised-cosine bound and grows cycle by cycle.
  int previous = 0;
  for (int step = 0; step < edge; ++step) {
    double bound = peak * raisedCosine(step + 1, edge) + 1;
    ASSERT_LE(std::abs(int{samples[tone.on + step]}), bound) << "rise step " << step;
  }
  for (std::int64_t start = tone.on; start + kCycle / 2 <= tone.on + edge; start += kCycle / 2) {
    int cycle = peakIn(samples, start, start + kCycle / 2);
    EXPECT_GE(cycle, previous) << "rise at " << start;
    previous = cycle;
  }
  // Full level from the end of the rise to the off, in every cycle.
  for (std::int64_t start = tone.on + edge; start + kCycle <= tone.off; start += kCycle)
    EXPECT_GE(peakIn(samples, start, start + kCycle), peak * 0.99) << "level at " << start;
  EXPECT_LE(peakIn(samples, tone.on, tone.off + edge), peak);
  // The fall mirrors the rise and ends in silence.
  for (int step = 0; step < edge; ++step) {
    double bound = peak * raisedCosine(edge - step, edge) + 1;
    ASSERT_LE(std::abs(int{samples[tone.off + step]}), bound) << "fall step " << step;
  }
  EXPECT_EQ(peakIn(samples, tone.off + edge, tone.off + edge + kCycle), 0) << "silent after";
}

TEST(ToneGeneratorTest, EdgesSitAtTheSamplesOfTheirEvents) {
  ToneGenerator generator(kRate);
  const int edge = generator.edgeFramesFor(0);
  EXPECT_EQ(edge, 216) << "4.5 ms at 48 kHz";
  // A dash and a dot at a 30 ms unit, with the gap of one unit between them.
  std::vector<Tone> tones = {{4800, 4800 + 4320}, {4800 + 5760, 4800 + 5760 + 1440}};
  std::vector<std::int16_t> samples = renderPattern(generator, tones, 16000);
  EXPECT_EQ(peakIn(samples, 0, 4800), 0);
  for (const Tone& tone : tones) expectToneAt(samples, tone, edge, generator.peakSample());
}

TEST(ToneGeneratorTest, RiseAndFallStartExactlyAtTheEventSamples) {
  ToneGenerator generator(kRate);
  const int edge = generator.edgeFramesFor(0);
  const Tone tone = {1001, 1001 + 1447};
  std::vector<std::int16_t> samples = renderPattern(generator, {tone}, 3000);
  // The sine starts with the first tone; the envelope's first step is at the event.
  auto expected = [&](std::int64_t n, int step) {
    return generator.peakSample() * raisedCosine(step, edge) *
           std::sin(2 * std::numbers::pi * kHertz * (n - tone.on) / kRate);
  };
  for (int step = 0; step < edge; ++step) {
    ASSERT_NEAR(samples[tone.on + step], expected(tone.on + step, step + 1), 1.0) << step;
    ASSERT_NEAR(samples[tone.off + step], expected(tone.off + step, edge - step - 1), 1.0) << step;
  }
  EXPECT_EQ(samples[tone.on - 1], 0);
  EXPECT_EQ(samples[tone.off + edge - 1], 0);
}

TEST(ToneGeneratorTest, ChunkedRenderingEqualsOneBuffer) {
  std::vector<Tone> tones = {{1000, 2500}, {3001, 3900}, {5000, 9000}};
  ToneGenerator whole(kRate);
  ToneGenerator chunked(kRate);
  EXPECT_EQ(renderPattern(whole, tones, 12000), renderPattern(chunked, tones, 12000, 120));
}

TEST(ToneGeneratorTest, PhaseRunsOnThroughTheGaps) {
  ToneGenerator generator(kRate);
  std::vector<Tone> tones = {{0, 2400}, {3000, 6000}};
  std::vector<std::int16_t> samples = renderPattern(generator, tones, 7000);
  // At full level the samples are those of one unbroken sine.
  for (std::int64_t i : {1000, 2000, 4000, 5000, 5999}) {
    double expected = generator.peakSample() * std::sin(2 * std::numbers::pi * kHertz * i / kRate);
    EXPECT_NEAR(samples[i], expected, 2.0) << i;
  }
}

TEST(ToneGeneratorTest, EdgeNeverExceedsAQuarterOfTheShortestKeyDown) {
  struct Case {
    int unitMicros;
    int expectedEdge;
  };
  // 14 ms is the fastest unit (22 ms dot in half-baud); 30 ms keeps 4.5 ms.
  for (Case c : {Case{14000, 168}, Case{20000, 216}, Case{30000, 216}}) {
    ToneGenerator generator(kRate);
    std::int64_t unit = std::int64_t{c.unitMicros} * kRate / 1000000;
    // dot, dash, dot: the dash's edge follows the dot before it.
    std::vector<Tone> tones = {{1000, 1000 + unit},
                               {1000 + 2 * unit, 1000 + 5 * unit},
                               {1000 + 6 * unit, 1000 + 7 * unit}};
    std::vector<std::int16_t> samples = renderPattern(generator, tones, 1000 + 9 * unit);
    EXPECT_EQ(generator.edgeFrames(), c.expectedEdge) << c.unitMicros;
    EXPECT_LE(generator.edgeFrames() * 4, unit);
    for (const Tone& tone : tones)
      expectToneAt(samples, tone, generator.edgeFrames(), generator.peakSample());
  }
}

TEST(ToneGeneratorTest, ShortToneKnownInAdvanceGetsShortEdges) {
  ToneGenerator generator(kRate);
  std::vector<std::int16_t> samples = renderPattern(generator, {{1000, 1040}}, 2000);
  EXPECT_EQ(generator.edgeFrames(), 10);
  expectToneAt(samples, {1000, 1040}, 10, generator.peakSample());
}

TEST(ToneGeneratorTest, OffDuringTheRiseFallsBackFromWhereItGot) {
  ToneGenerator generator(kRate);
  std::vector<std::int16_t> samples(2000);
  generator.schedule({1000, kHertz});
  generator.render(samples.data(), 1040);
  generator.schedule({1040, 0});  // the off was not known when the rise began
  generator.render(samples.data() + 1040, 960);
  int peak = peakIn(samples, 1000, 1300);
  EXPECT_GT(peak, 0);
  EXPECT_LT(peak, generator.peakSample() / 4);
  EXPECT_EQ(peakIn(samples, 1040 + 40, 2000), 0) << "falls in as many steps as it rose";
}

TEST(ToneGeneratorTest, LateEventsTakeEffectAtTheNextSample) {
  ToneGenerator generator(kRate);
  std::vector<std::int16_t> samples(2000);
  generator.render(samples.data(), 1000);
  generator.schedule({200, kHertz});  // already rendered: starts at 1000
  generator.render(samples.data() + 1000, 1000);
  EXPECT_EQ(peakIn(samples, 0, 1000), 0);
  EXPECT_GT(peakIn(samples, 1000, 1100), 0);
  EXPECT_EQ(generator.position(), 2000);
}

TEST(ToneGeneratorTest, FullQueueRefusesFurtherEvents) {
  ToneGenerator generator(kRate);
  for (int i = 0; i < ToneGenerator::kQueueCapacity; ++i)
    ASSERT_TRUE(generator.schedule({i * 10, i % 2 ? 0 : kHertz}));
  EXPECT_FALSE(generator.schedule({100000, 0}));
}

TEST(SampleClockTest, MapsTimesToFramesAfterTheLead) {
  SampleClock clock(kRate, 600);
  clock.observe(1000000, 48000);  // frame 48000 played at 1 s
  EXPECT_EQ(clock.frameFor(1000000), 48600);
  EXPECT_EQ(clock.frameFor(1010000), 48000 + 480 + 600);
  // The length between two times is kept exactly.
  EXPECT_EQ(clock.frameFor(1030000) - clock.frameFor(1000000), 1440);
}

TEST(SampleClockTest, FollowsDriftSlowlyAndAJumpAtOnce) {
  SampleClock clock(kRate, 0);
  clock.observe(0, 0);
  // The card plays 100 ppm slow: after 10 s it is 48 frames behind.
  std::int64_t micros = 0;
  for (int i = 0; i < 4000; ++i) {
    micros += 2500;
    std::int64_t played = std::llround(micros * 0.048 * (1 - 100e-6));
    std::int64_t before = clock.frameFor(micros);
    clock.observe(micros, played);
    EXPECT_LE(std::abs(clock.frameFor(micros) - before), 1) << "small steps only";
  }
  EXPECT_NEAR(clock.frameFor(micros), std::llround(micros * 0.048 * (1 - 100e-6)), 2);
  // An underrun restarted the stream half a second later: follow at once.
  clock.observe(micros + 500000, std::llround(micros * 0.048));
  EXPECT_NEAR(clock.frameFor(micros + 500000), std::llround(micros * 0.048), 1);
}

}  // namespace
}  // namespace kori::platform
