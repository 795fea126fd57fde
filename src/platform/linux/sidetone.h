// The sidetone: a generator thread that plays a sine with soft edges on the
// sound card, each edge placed at the sample of its monotonic timestamp.
#pragma once

#include <cstdint>

namespace kori::platform {

class Sidetone {
 public:
  // Opens the sound device; without one the sidetone stays silent, with no
  // message on the screen.
  void start();
  void stop();
  void on(int hertz, std::int64_t atMicros);
  void off(std::int64_t atMicros);
};

}  // namespace kori::platform
