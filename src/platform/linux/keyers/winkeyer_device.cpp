// SPDX-License-Identifier: GPL-3.0-or-later
// A Winkeyer on a serial line: text goes into the chip's buffer, its echo of
// each keyed character is the progress, its status byte tells of a paddle
// break-in. The chip's buffer is small, so text waits here until the chip has
// room; a speed change inside a message travels in the buffer with it.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <deque>
#include <string>
#include <utility>

#include "platform/linux/key_lines/console_devices.h"
#include "platform/linux/key_lines/device_check.h"
#include "platform/linux/keyers/keyer_devices.h"
#include "platform/linux/keyers/winkeyer_protocol.h"
#include "platform/linux/process/signal_idle.h"

namespace kori::platform {

namespace {

namespace wk = winkeyer;

// Bytes handed to the chip and not yet keyed: well under its buffer, so the
// buffer never fills even with the speed changes that ride along.
constexpr std::size_t kBytesInChip = 48;
constexpr int kOpeningWpm = 40;
constexpr auto kAnswerTime = std::chrono::milliseconds(1000);

bool isTransientError(int error) { return error == EAGAIN || error == EINTR; }

class WinkeyerDevice : public KeyerDevice {
 public:
  explicit WinkeyerDevice(int fd) : fd_(fd) {
    traits_.report = KeyedReport::PerCharacter;
    traits_.speedInBuffer = true;
    traits_.slowestWpm = wk::kSlowestWpm;
    traits_.fastestWpm = wk::kFastestWpm;
    traits_.longestLeadMs = wk::kLongestPttMs;
    traits_.leadStepMs = wk::kPttStepMs;
    traits_.ownSidetone = true;
    traits_.holdsPtt = true;
    armSignalKeyerStop(fd_, wk::kStopBytes, sizeof wk::kStopBytes);
  }

  ~WinkeyerDevice() override {
    if (fd_ < 0) return;
    // A chip the signal handler host-closed takes no command but host open.
    if (!keyerStopWritten()) {
      write(wk::clearBuffer() + wk::hostClose());
      drain();
    }
    disarmSignalIdle();
    ::close(fd_);
  }

  const KeyerTraits& traits() const override { return traits_; }

  void setSpeed(int wpm) override {
    baseWpm_ = wpm;
    write(wk::setSpeed(wpm));
  }

  // A buffered change back to the base speed is a cancel, so that a later
  // setSpeed still reaches the rest of the message.
  void queueSpeed(int wpm) override {
    int wanted = wpm == baseWpm_ ? 0 : wpm;
    if (wanted == queuedWpm_) return;
    commands_ += wanted == 0 ? wk::cancelBufferedSpeed() : wk::bufferedSpeed(wanted);
    queuedWpm_ = wanted;
  }

  void setLead(int ms) override { write(wk::pttTiming(ms, 0)); }

  void sendText(std::string_view text) override {
    if (fd_ < 0) return;
    for (char character : text) {
      std::string bytes = wk::characterBytes(character);
      if (bytes.empty()) continue;
      Character item;
      item.bytes = commands_ + bytes;
      item.echo = bytes.size() == 1 ? bytes[0] : bytes.back();
      item.merged = bytes.size() > 1;
      commands_.clear();
      waiting_.push_back(std::move(item));
    }
    release();
  }

  void abort() override {
    waiting_.clear();
    commands_.clear();
    inChip_.clear();
    bytesInChip_ = 0;
    write(wk::clearBuffer());
    endOverride();
  }

  void setSidetone(bool on) override { write(wk::sidetone(on)); }

  // The chip answers a status request at once, keying or not.
  void ask() override {
    write(wk::requestStatus());
    asked_ = true;
  }

  void holdPtt(bool on) override { write(wk::holdPtt(on)); }

  KeyerReport poll() override {
    KeyerReport report;
    if (fd_ >= 0) {
      write({});
      read(report);
      release();
    }
    report.lost = fd_ < 0;
    return report;
  }

 private:
  // One character with the buffered commands that go ahead of it.
  struct Character {
    std::string bytes;
    char echo = 0;        // what the chip echoes once it is keyed
    bool merged = false;  // two letters keyed as one sign: the first echo is not the end
  };

  void release() {
    while (fd_ >= 0 && !xoff_ && !waiting_.empty() &&
           bytesInChip_ + waiting_.front().bytes.size() <= kBytesInChip) {
      Character item = std::move(waiting_.front());
      waiting_.pop_front();
      bytesInChip_ += item.bytes.size();
      write(item.bytes);
      inChip_.push_back(std::move(item));
      // A status that says idle may be older than these bytes.
      busySeen_ = false;
    }
  }

  void read(KeyerReport& report) {
    std::uint8_t buffer[256];
    for (;;) {
      struct pollfd entry {
        fd_, POLLIN, 0
      };
      if (::poll(&entry, 1, 0) <= 0) return;
      if ((entry.revents & POLLIN) == 0) {
        if (entry.revents & (POLLHUP | POLLERR | POLLNVAL)) lose();
        return;
      }
      ssize_t count = ::read(fd_, buffer, sizeof buffer);
      if (count < 0 && isTransientError(errno)) return;
      if (count <= 0) {
        lose();
        return;
      }
      report.answered = true;
      for (ssize_t i = 0; i < count; ++i) take(wk::decodeByte(buffer[i]), report);
    }
  }

  void take(wk::KeyerByte byte, KeyerReport& report) {
    switch (byte.kind) {
      case wk::ByteKind::Echo:
        takeEcho(static_cast<char>(byte.value), report);
        break;
      case wk::ByteKind::Status:
        takeStatus(byte.value, report);
        break;
      case wk::ByteKind::SpeedPot:
        break;  // the speed is the program's; the pot is not asked
    }
    if (fd_ >= 0 && inChip_.empty() && waiting_.empty() && commands_.empty()) endOverride();
  }

  void takeEcho(char echo, KeyerReport& report) {
    // Word spaces may go unechoed: a later character's echo covers them.
    while (!inChip_.empty() && inChip_.front().echo == ' ' && echo != ' ') keyed(report);
    if (inChip_.empty()) return;
    const Character& front = inChip_.front();
    if (echo == front.echo) keyed(report);
    // Anything else is the first half of a merged sign, or from the paddle.
  }

  void takeStatus(std::uint8_t bits, KeyerReport& report) {
    xoff_ = (bits & wk::kStatusXoff) != 0;
    if (bits & wk::kStatusBreakIn) {
      // The chip drops its buffer when the paddle breaks in.
      report.breakIn = true;
      waiting_.clear();
      commands_.clear();
      inChip_.clear();
      bytesInChip_ = 0;
      return;
    }
    bool answersAsk = std::exchange(asked_, false);
    if (bits & wk::kStatusBusy) {
      busySeen_ = true;
    } else if (busySeen_ || answersAsk) {
      // Idle after keying what it was given: whatever went unechoed is done.
      while (!inChip_.empty()) keyed(report);
      busySeen_ = false;
    }
  }

  void keyed(KeyerReport& report) {
    bytesInChip_ -= inChip_.front().bytes.size();
    inChip_.pop_front();
    ++report.charactersKeyed;
  }

  // Nothing left to key: the base speed holds again for the next text.
  void endOverride() {
    if (queuedWpm_ == 0) return;
    queuedWpm_ = 0;
    write(wk::cancelBufferedSpeed());
  }

  // Writes what is left over and the bytes; what the line does not take now
  // goes on the next call. A failed write loses the keyer.
  void write(std::string_view bytes) {
    if (fd_ < 0) return;
    unwritten_.append(bytes);
    while (!unwritten_.empty()) {
      ssize_t count = ::write(fd_, unwritten_.data(), unwritten_.size());
      if (count < 0 && isTransientError(errno)) return;
      if (count <= 0) {
        lose();
        return;
      }
      unwritten_.erase(0, static_cast<std::size_t>(count));
    }
  }

  // The last bytes before closing, given a moment to leave.
  void drain() {
    for (int tries = 0; fd_ >= 0 && !unwritten_.empty() && tries < 10; ++tries) {
      struct pollfd entry {
        fd_, POLLOUT, 0
      };
      ::poll(&entry, 1, 20);
      write({});
    }
  }

  void lose() {
    disarmSignalIdle();
    ::close(fd_);
    fd_ = -1;
    unwritten_.clear();
  }

  int fd_;
  KeyerTraits traits_;
  std::deque<Character> waiting_;  // not yet handed to the chip
  std::deque<Character> inChip_;   // handed over, not yet echoed
  std::size_t bytesInChip_ = 0;
  std::string commands_;  // buffered commands for the next character
  std::string unwritten_;
  int baseWpm_ = kOpeningWpm;
  int queuedWpm_ = 0;  // the buffered speed of the next character; 0 = the base speed
  bool xoff_ = false;
  bool busySeen_ = false;
  bool asked_ = false;  // a status request is out: its answer is the chip's state now
};

// 1200 baud, 8 data bits, no parity, 2 stop bits, raw, no flow control.
bool setLine(int fd) {
  struct termios settings {};
  if (::tcgetattr(fd, &settings) != 0) return false;
  ::cfmakeraw(&settings);
  settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CRTSCTS);
  settings.c_cflag |= CS8 | CSTOPB | CLOCAL | CREAD;
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  ::cfsetispeed(&settings, B1200);
  ::cfsetospeed(&settings, B1200);
  if (::tcsetattr(fd, TCSANOW, &settings) != 0) return false;
  ::tcflush(fd, TCIOFLUSH);
  return true;
}

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) {
      struct pollfd entry {
        fd, POLLOUT, 0
      };
      if (::poll(&entry, 1, 100) <= 0) return false;
      continue;
    }
    if (count <= 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return true;
}

// The version byte that answers host open; -1 when none came in time.
// Status and speed pot bytes of a chip still open from an earlier run are
// passed over.
int readVersion(int fd) {
  auto deadline = std::chrono::steady_clock::now() + kAnswerTime;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return -1;
    struct pollfd entry {
      fd, POLLIN, 0
    };
    int ready = ::poll(&entry, 1, static_cast<int>(left.count()) + 1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0 || (entry.revents & POLLIN) == 0) {
      if (ready > 0) return -1;  // hung up
      continue;
    }
    std::uint8_t byte = 0;
    ssize_t count = ::read(fd, &byte, 1);
    if (count < 0 && isTransientError(errno)) continue;
    if (count <= 0) return -1;
    if (wk::decodeByte(byte).kind == wk::ByteKind::Echo) return byte;
  }
}

OpenedKeyer refuse(std::string problem) { return {nullptr, std::move(problem)}; }

OpenedKeyer refuseOpen(int fd, std::string problem) {
  ::close(fd);
  return refuse(std::move(problem));
}

}  // namespace

OpenedKeyer openWinkeyer(const std::string& device, const std::vector<std::uint64_t>& consoles) {
  DeviceFacts facts = examineDevice(device, consoles);
  if (std::string problem = deviceProblem(facts, PortType::Serial); !problem.empty())
    return refuse(problem);

  // DTR and RTS stay as the open left them: a serial Winkeyer takes its
  // power from them, and it keys the transmitter through its own outputs.
  int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(openProblem(errno, PortType::Serial));

  // The path may have changed between stat and open.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || info.st_rdev != facts.deviceNumber)
    return refuseOpen(fd, "changed while opening");
  if (isConsoleDevice(info.st_rdev, consoles)) return refuseOpen(fd, "a console, never a key line");
  if (::ioctl(fd, TIOCEXCL) != 0 && errno != ENOTTY && errno != EINVAL)
    return refuseOpen(fd, openProblem(errno, PortType::Serial));
  if (!setLine(fd)) return refuseOpen(fd, "not a serial port");

  if (!writeAll(fd, wk::resync() + wk::hostOpen()))
    return refuseOpen(fd, "no answer from the Winkeyer");
  int version = readVersion(fd);
  if (version < 0) return refuseOpen(fd, "no answer from the Winkeyer");
  if (!wk::isSupportedVersion(static_cast<std::uint8_t>(version))) {
    writeAll(fd, wk::hostClose());
    return refuseOpen(fd, "not a Winkeyer 2 or 3 (version " + std::to_string(version) + ")");
  }
  if (!writeAll(fd,
                wk::setMode(wk::kModeSerialEcho) + wk::setSpeed(kOpeningWpm) + wk::pttTiming(0, 0)))
    return refuseOpen(fd, "no answer from the Winkeyer");
  return {std::make_unique<WinkeyerDevice>(fd), {}};
}

}  // namespace kori::platform
