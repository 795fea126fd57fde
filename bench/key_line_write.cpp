// SPDX-License-Identifier: GPL-3.0-or-later
// What one key-line change costs on the trace line (a write() per change,
// stamped on the monotonic clock), and what the sidetone generator costs per
// second of audio. Both run inside the keying path's budget: an element edge
// must not wait on them. Goals: a trace change under 50 us (median), a
// second of sidetone rendered in under 20 ms of CPU.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "platform/linux/key_lines/key_line_ports.h"
#include "platform/linux/sound/tone_generator.h"

namespace {

using Clock = std::chrono::steady_clock;

double microsBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::micro>(to - from).count();
}

void benchTraceWrites() {
  constexpr int kChanges = 20000;
  kori::platform::PortMapping mapping = kori::platform::parsePortsList("COM1 trace:bench.trace\n");
  kori::platform::KeyLinePorts ports;
  ports.setMapping(mapping);
  ports.open(1);
  std::vector<double> costs;
  costs.reserve(kChanges);
  for (int i = 0; i < kChanges; ++i) {
    auto start = Clock::now();
    ports.setLine(i % 2 ? kori::platform::LineState::Ptt : kori::platform::LineState::KeyDown);
    costs.push_back(microsBetween(start, Clock::now()));
  }
  ports.close();
  std::sort(costs.begin(), costs.end());
  std::printf("trace line change: median %.2f us, 99th percentile %.2f us, max %.1f us (%d)\n",
              costs[costs.size() / 2], costs[costs.size() * 99 / 100], costs.back(), kChanges);
}

void benchToneRendering() {
  constexpr int kRate = 48000;
  constexpr int kSeconds = 60;
  constexpr int kPeriod = 120;
  kori::platform::ToneGenerator generator(kRate);
  std::vector<std::int16_t> samples(kPeriod);
  // Dots at a 30 ms unit for the whole minute: an edge every 30 ms, queued a
  // little ahead of the rendering as the sound thread does.
  std::int64_t nextOn = 0;
  auto start = Clock::now();
  while (generator.position() < std::int64_t{kRate} * kSeconds) {
    while (nextOn < generator.position() + kRate / 10) {
      generator.schedule({nextOn, 600});
      generator.schedule({nextOn + 1440, 0});
      nextOn += 2 * 1440;
    }
    generator.render(samples.data(), kPeriod);
  }
  double millis = microsBetween(start, Clock::now()) / 1000;
  std::printf("sidetone rendering: %.2f ms of CPU per second of audio\n", millis / kSeconds);
}

}  // namespace

int main() {
  char pattern[] = "/tmp/zt-kori-bench-XXXXXX";
  std::filesystem::path folder = ::mkdtemp(pattern);
  std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  benchTraceWrites();
  benchToneRendering();
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
  return 0;
}
