// SPDX-License-Identifier: GPL-3.0-or-later
// The sidetone thread with real ALSA: no device means silence and not a word
// on stderr; the "null" device exercises the write path (it takes samples
// without pacing, so nothing here measures time).
#include "platform/linux/sound/sidetone.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/linux/process/signal_idle.h"

namespace kori::platform {
namespace {

// Waits (generously) for a condition of the thread; true when it held.
template <typename Condition>
bool eventually(Condition condition) {
  for (int i = 0; i < 1000 && !condition(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  return condition();
}

// Sends stderr to a file while alive; what was written is read back.
class StderrCapture {
 public:
  StderrCapture() {
    char pattern[] = "/tmp/zt-kori-stderr-XXXXXX";
    fd_ = ::mkstemp(pattern);
    path_ = pattern;
    saved_ = ::dup(2);
    ::dup2(fd_, 2);
  }
  ~StderrCapture() {
    restore();
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  std::string text() {
    restore();
    std::string content;
    char buffer[512];
    ssize_t got;
    ::lseek(fd_, 0, SEEK_SET);
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0) content.append(buffer, got);
    return content;
  }

 private:
  void restore() {
    if (saved_ < 0) return;
    ::dup2(saved_, 2);
    ::close(saved_);
    saved_ = -1;
  }
  int fd_ = -1;
  int saved_ = -1;
  std::string path_;
};

TEST(SidetoneTest, NoSoundDeviceIsSilentWithoutAMessage) {
  StderrCapture capture;
  Sidetone sidetone;
  sidetone.start("zt_kori_no_such_device");
  ASSERT_TRUE(eventually([&] { return sidetone.isSilent(); }));
  sidetone.on(600, monotonicMicros());  // ignored, never blocks
  sidetone.off(monotonicMicros());
  sidetone.stop();
  EXPECT_FALSE(sidetone.isPlaying());
  EXPECT_EQ(sidetone.framesWritten(), 0);
  EXPECT_EQ(capture.text(), "");
}

TEST(SidetoneTest, NullDeviceTakesTheRenderedStream) {
  StderrCapture capture;
  Sidetone sidetone;
  sidetone.start("null");
  ASSERT_TRUE(eventually([&] { return sidetone.isPlaying() || sidetone.isSilent(); }));
  ASSERT_TRUE(sidetone.isPlaying()) << "alsa-lib's null device did not open";
  std::int64_t now = monotonicMicros();
  sidetone.on(600, now);
  sidetone.off(now + 30000);
  EXPECT_TRUE(eventually([&] { return sidetone.framesWritten() >= 4800; }));
  sidetone.stop();
  EXPECT_FALSE(sidetone.isPlaying());
  EXPECT_FALSE(sidetone.isSilent());
  // A second start after a stop plays again.
  sidetone.start("null");
  EXPECT_TRUE(eventually([&] { return sidetone.framesWritten() > 0; }));
  sidetone.stop();
  EXPECT_EQ(capture.text(), "");
}

TEST(SidetoneTest, StopWithoutStartAndOnBeforeStartDoNothing) {
  Sidetone sidetone;
  sidetone.on(600, 0);
  sidetone.off(0);
  sidetone.stop();
  EXPECT_FALSE(sidetone.isPlaying());
}

}  // namespace
}  // namespace kori::platform
