// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/sound/sidetone.h"

#include <alsa/asoundlib.h>
#include <time.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/linux/process/signal_idle.h"
#include "platform/linux/sound/sample_clock.h"
#include "platform/linux/sound/tone_generator.h"

namespace kori::platform {

namespace {

constexpr int kSampleRate = 48000;
constexpr unsigned kLatencyMicros = 10000;  // small periods: the tone follows the key closely

// alsa-lib prints to stderr, which is the screen; nothing of it may show.
void quietAlsa(const char*, int, const char*, int, const char*, ...) {}

struct Request {
  std::int64_t micros = 0;
  int hertz = 0;
};

void sleepMicros(std::int64_t micros) {
  struct timespec pause {
    static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000
  };
  while (::nanosleep(&pause, &pause) != 0 && errno == EINTR) {
  }
}

}  // namespace

struct Sidetone::Stream {
  std::string device;
  std::thread thread;
  std::atomic<bool> running{false};
  std::atomic<bool> playing{false};
  std::atomic<bool> silent{false};
  std::atomic<std::int64_t> framesWritten{0};

  // Filled by on/off, emptied by the thread; fixed size, no allocation.
  std::mutex mutex;
  std::array<Request, 256> requests{};
  std::size_t requestCount = 0;

  void push(Request request) {
    if (!running.load() || silent.load()) return;
    std::lock_guard<std::mutex> lock(mutex);
    // Should the thread stall this long, the newest state is what counts.
    if (requestCount == requests.size()) requestCount = 0;
    requests[requestCount++] = request;
  }

  void run();
  void play(snd_pcm_t* pcm, snd_pcm_uframes_t bufferFrames, snd_pcm_uframes_t periodFrames);
  int writeAll(snd_pcm_t* pcm, const std::int16_t* samples, snd_pcm_uframes_t frames);
};

void Sidetone::Stream::run() {
  snd_pcm_t* pcm = nullptr;
  // Non-blocking open: a device held by another program fails instead of waiting.
  if (snd_pcm_open(&pcm, device.c_str(), SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0) {
    silent.store(true);
    return;
  }
  snd_pcm_uframes_t bufferFrames = 0;
  snd_pcm_uframes_t periodFrames = 0;
  if (snd_pcm_nonblock(pcm, 0) < 0 ||
      snd_pcm_set_params(pcm, SND_PCM_FORMAT_S16_LE, SND_PCM_ACCESS_RW_INTERLEAVED, 1, kSampleRate,
                         1, kLatencyMicros) < 0 ||
      snd_pcm_get_params(pcm, &bufferFrames, &periodFrames) < 0 || periodFrames == 0) {
    snd_pcm_close(pcm);
    silent.store(true);
    return;
  }
  playing.store(true);
  play(pcm, bufferFrames, periodFrames);
  playing.store(false);
  snd_pcm_drop(pcm);
  snd_pcm_close(pcm);
}

int Sidetone::Stream::writeAll(snd_pcm_t* pcm, const std::int16_t* samples,
                               snd_pcm_uframes_t frames) {
  while (frames > 0) {
    snd_pcm_sframes_t done = snd_pcm_writei(pcm, samples, frames);
    if (done < 0) {
      // Underrun or suspend: recover and go on; the clock re-anchors itself.
      if (snd_pcm_recover(pcm, static_cast<int>(done), 1) < 0) return static_cast<int>(done);
      continue;
    }
    samples += done;
    frames -= static_cast<snd_pcm_uframes_t>(done);
    framesWritten.fetch_add(done);
  }
  return 0;
}

void Sidetone::Stream::play(snd_pcm_t* pcm, snd_pcm_uframes_t bufferFrames,
                            snd_pcm_uframes_t periodFrames) {
  ToneGenerator generator(kSampleRate);
  // Events go beyond everything the device may already hold.
  SampleClock clock(kSampleRate, static_cast<std::int64_t>(bufferFrames + 2 * periodFrames));
  std::vector<std::int16_t> samples(periodFrames);
  std::array<Request, 256> taken{};
  const std::int64_t periodMicros = static_cast<std::int64_t>(periodFrames) * 1000000 / kSampleRate;

  while (running.load()) {
    std::size_t count = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      count = requestCount;
      std::copy(requests.begin(), requests.begin() + static_cast<long>(count), taken.begin());
      requestCount = 0;
    }
    for (std::size_t i = 0; i < count; ++i) {
      std::int64_t frame =
          clock.anchored() ? clock.frameFor(taken[i].micros) : generator.position();
      generator.schedule({frame, taken[i].hertz});
    }

    generator.render(samples.data(), periodFrames);
    if (writeAll(pcm, samples.data(), periodFrames) != 0) {
      silent.store(true);
      return;
    }
    snd_pcm_sframes_t delay = 0;
    if (snd_pcm_delay(pcm, &delay) < 0) delay = 0;
    std::int64_t now = monotonicMicros();
    clock.observe(now, generator.position() - delay);
    // A device that holds less than what was just written is not pacing the
    // writes (the "null" device): pace them by the clock instead.
    if (delay < static_cast<snd_pcm_sframes_t>(periodFrames)) sleepMicros(periodMicros);
  }
}

Sidetone::Sidetone() : stream_(std::make_unique<Stream>()) {}

Sidetone::~Sidetone() { stop(); }

void Sidetone::start(const char* device) {
  stop();
  // Before any other ALSA call, so that not even the first message escapes.
  snd_lib_error_set_handler(quietAlsa);
  stream_->device = device;
  stream_->silent.store(false);
  stream_->framesWritten.store(0);
  stream_->requestCount = 0;
  stream_->running.store(true);
  stream_->thread = std::thread([stream = stream_.get()] { stream->run(); });
}

void Sidetone::stop() {
  if (!stream_->thread.joinable()) return;
  stream_->running.store(false);
  stream_->thread.join();
}

void Sidetone::on(int hertz, std::int64_t atMicros) {
  if (hertz > 0) stream_->push({atMicros, hertz});
}

void Sidetone::off(std::int64_t atMicros) { stream_->push({atMicros, 0}); }

bool Sidetone::isPlaying() const { return stream_->playing.load(); }
bool Sidetone::isSilent() const { return stream_->silent.load(); }
std::int64_t Sidetone::framesWritten() const { return stream_->framesWritten.load(); }

}  // namespace kori::platform
