// SPDX-License-Identifier: GPL-3.0-or-later
#include "support/fake_winkeyer.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/eventfd.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>

#include "support/morse_code.h"

namespace kori::testing {

namespace {

using Clock = FakeWinkeyer::Clock;

constexpr std::size_t kBufferBytes = 128;
constexpr std::size_t kXoffBytes = kBufferBytes * 2 / 3;
constexpr std::uint8_t kBusy = 0x04;
constexpr std::uint8_t kBreakIn = 0x02;
constexpr std::uint8_t kXoff = 0x01;

std::string hex(std::uint8_t byte) {
  char text[8];
  std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

Clock::duration unitOf(int wpm) { return std::chrono::microseconds(1200000 / wpm); }

// Bytes a command takes, from its first bytes; 0 for a byte that starts none.
std::size_t commandLength(const std::vector<std::uint8_t>& command) {
  std::uint8_t first = command[0];
  switch (first) {
    case 0x00:
      return command.size() >= 2 && command[1] == 0x04 ? 3 : 2;
    case 0x01:
    case 0x02:
    case 0x0E:
    case 0x18:
    case 0x1C:
      return 2;
    case 0x04:
    case 0x1B:
      return 3;
    case 0x0A:
    case 0x13:
    case 0x15:
    case 0x1E:
      return 1;
  }
  return first >= 0x20 && first <= 0x7E ? 1 : 0;
}

const std::string* patternOf(char character) {
  if (character >= 'a' && character <= 'z') character = static_cast<char>(character - 'a' + 'A');
  auto found = itu().find(character);
  return found == itu().end() ? nullptr : &found->second;
}

}  // namespace

FakeWinkeyer::FakeWinkeyer(Options options) : options_(options) {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0 || ::grantpt(master_) != 0 || ::unlockpt(master_) != 0)
    throw std::runtime_error("no pseudo-terminal");
  char name[128];
  if (::ptsname_r(master_, name, sizeof name) != 0) throw std::runtime_error("no pty name");
  deviceName_ = name;
  heldSlave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (heldSlave_ < 0) throw std::runtime_error("pty slave does not open");
  struct termios raw {};
  ::tcgetattr(heldSlave_, &raw);
  ::cfmakeraw(&raw);
  ::tcsetattr(heldSlave_, TCSANOW, &raw);
  wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
  thread_ = std::thread([this] { run(); });
}

FakeWinkeyer::~FakeWinkeyer() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(wake_, &one, sizeof one);
  thread_.join();
  if (master_ >= 0) ::close(master_);
  if (heldSlave_ >= 0) ::close(heldSlave_);
  ::close(wake_);
}

void FakeWinkeyer::breakIn() {
  {
    std::lock_guard lock(mutex_);
    breakInWanted_ = true;
  }
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(wake_, &one, sizeof one);
}

void FakeWinkeyer::hangUp() {
  {
    std::lock_guard lock(mutex_);
    hangUpWanted_ = true;
  }
  std::uint64_t one = 1;
  [[maybe_unused]] ssize_t written = ::write(wake_, &one, sizeof one);
  waitFor([this] {
    std::lock_guard lock(mutex_);
    return master_ < 0;
  });
}

std::vector<FakeWinkeyer::Event> FakeWinkeyer::events() const {
  std::lock_guard lock(mutex_);
  return events_;
}

std::vector<FakeWinkeyer::Keyed> FakeWinkeyer::keyed() const {
  std::lock_guard lock(mutex_);
  return keyed_;
}

std::string FakeWinkeyer::keyedText() const {
  std::lock_guard lock(mutex_);
  std::string text;
  for (const Keyed& item : keyed_) text.push_back(item.character);
  return text;
}

std::vector<std::string> FakeWinkeyer::violations() const {
  std::lock_guard lock(mutex_);
  return violations_;
}

std::vector<std::uint8_t> FakeWinkeyer::received() const {
  std::lock_guard lock(mutex_);
  return received_;
}

std::vector<FakeWinkeyer::Clock::time_point> FakeWinkeyer::receivedAt() const {
  std::lock_guard lock(mutex_);
  return receivedAt_;
}

bool FakeWinkeyer::isOpen() const {
  std::lock_guard lock(mutex_);
  return open_;
}

bool FakeWinkeyer::pttOn() const {
  std::lock_guard lock(mutex_);
  return ptt_;
}

bool FakeWinkeyer::keyDown() const {
  std::lock_guard lock(mutex_);
  return keyDown_;
}

int FakeWinkeyer::speed() const {
  std::lock_guard lock(mutex_);
  return speed_;
}

int FakeWinkeyer::leadMs() const {
  std::lock_guard lock(mutex_);
  return leadSteps_ * 10;
}

bool FakeWinkeyer::sidetoneOn() const {
  std::lock_guard lock(mutex_);
  return sidetone_;
}

bool FakeWinkeyer::echoOn() const {
  std::lock_guard lock(mutex_);
  return echo_;
}

std::size_t FakeWinkeyer::buffered() const {
  std::lock_guard lock(mutex_);
  return bufferedBytes_;
}

int FakeWinkeyer::count(EventKind kind) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(events_.begin(), events_.end(),
                                        [kind](const Event& event) { return event.kind == kind; }));
}

bool FakeWinkeyer::waitFor(const std::function<bool()>& condition,
                           std::chrono::milliseconds timeout) {
  auto deadline = Clock::now() + timeout;
  while (!condition()) {
    if (Clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void FakeWinkeyer::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    Clock::time_point now = Clock::now();
    if (hangUpWanted_) {
      stopKeying(now);
      ::close(master_);
      ::close(heldSlave_);
      master_ = heldSlave_ = -1;
      hangUpWanted_ = false;
    }
    if (breakInWanted_ && master_ >= 0) {
      breakInWanted_ = false;
      buffer_.clear();
      bufferedBytes_ = 0;
      stopKeying(now);
      record(EventKind::BreakIn, now);
      reply(0xC0 | kBreakIn);
      statusSent_ = 0xC0 | kBreakIn;
      sendStatus();
    }
    auto wait = std::max(Clock::duration::zero(), nextDeadline() - now);
    lock.unlock();

    struct pollfd fds[2] = {{wake_, POLLIN, 0}, {master_, POLLIN, 0}};
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
    struct timespec timeout {
      static_cast<time_t>(seconds.count()),
          static_cast<long>(
              std::chrono::duration_cast<std::chrono::nanoseconds>(wait - seconds).count())
    };
    ::ppoll(fds, master_ >= 0 ? 2 : 1, &timeout, nullptr);

    lock.lock();
    now = Clock::now();
    if (fds[0].revents & POLLIN) {
      std::uint64_t value;
      [[maybe_unused]] ssize_t got = ::read(wake_, &value, sizeof value);
    }
    advance(now);
    if (master_ >= 0 && (fds[1].revents & POLLIN)) {
      std::uint8_t bytes[256];
      ssize_t count = ::read(master_, bytes, sizeof bytes);
      for (ssize_t i = 0; i < count; ++i) feed(bytes[i], now);
      advance(now);
    }
    if (master_ >= 0) sendStatus();
  }
}

void FakeWinkeyer::feed(std::uint8_t byte, Clock::time_point now) {
  received_.push_back(byte);
  receivedAt_.push_back(now);
  command_.push_back(byte);
  std::size_t length = commandLength(command_);
  if (length == 0) {
    violation("byte " + hex(byte) + " starts no command");
    command_.clear();
    return;
  }
  if (command_.size() < length) return;
  command(now);
  command_.clear();
}

void FakeWinkeyer::command(Clock::time_point now) {
  std::uint8_t first = command_[0];
  bool admin = first == 0x00;
  if (!open_ && !admin && first != 0x13) {
    violation("command " + hex(first) + " while the host is closed");
    return;
  }
  switch (first) {
    case 0x00:
      switch (command_[1]) {
        case 0x02:
          if (open_) violation("host open while open");
          open_ = true;
          record(EventKind::HostOpen, now);
          if (options_.answers) reply(static_cast<std::uint8_t>(options_.version));
          return;
        case 0x03:
          buffer_.clear();
          bufferedBytes_ = 0;
          stopKeying(now);
          open_ = false;
          echo_ = false;
          speed_ = overrideWpm_ = 0;
          record(EventKind::HostClose, now);
          return;
        case 0x04:
          reply(command_[2]);
          return;
      }
      violation("admin command " + hex(command_[1]) + " not expected");
      return;
    case 0x01: {
      int frequency = command_[1] & 0x0F;
      if ((command_[1] & 0x70) != 0 || frequency < 1 || frequency > 10)
        violation("sidetone value " + hex(command_[1]));
      sidetone_ = (command_[1] & 0x80) == 0;
      return;
    }
    case 0x02:
      if (command_[1] != 0 && (command_[1] < 5 || command_[1] > 99))
        violation("speed " + std::to_string(command_[1]));
      speed_ = command_[1];
      return;
    case 0x04:
      if (command_[1] > 250 || command_[2] > 250) violation("PTT timing out of range");
      leadSteps_ = command_[1];
      tailSteps_ = command_[2];
      return;
    case 0x0A:
      buffer_.clear();
      bufferedBytes_ = 0;
      stopKeying(now);
      record(EventKind::Cleared, now);
      return;
    case 0x0E:
      echo_ = (command_[1] & 0x04) != 0;
      return;
    case 0x13:
      return;
    case 0x15:
      reply(static_cast<std::uint8_t>(statusSent_));
      return;
    case 0x1B: {
      const std::string* a = patternOf(static_cast<char>(command_[1]));
      const std::string* b = patternOf(static_cast<char>(command_[2]));
      if (a == nullptr || b == nullptr) {
        violation("merge of " + hex(command_[1]) + " and " + hex(command_[2]));
        return;
      }
      buffer({Entry::Kind::Merged, '"', *a + *b, 0, 3});
      return;
    }
    case 0x18:
      // Taken at once: the host sends it with the buffer empty.
      if (command_[1] > 1) violation("PTT value " + hex(command_[1]));
      pttHeld_ = command_[1] == 1;
      if (pttHeld_ && !ptt_) {
        ptt_ = true;
        record(EventKind::PttOn, now);
      } else if (!pttHeld_ && ptt_ && !keying_ && !leading_ && !tailRunning_ && buffer_.empty()) {
        ptt_ = false;
        record(EventKind::PttOff, now);
      }
      return;
    case 0x1C:
      if (command_[1] < 5 || command_[1] > 99)
        violation("buffered speed " + std::to_string(command_[1]));
      buffer({Entry::Kind::Speed, 0, {}, command_[1], 2});
      return;
    case 0x1E:
      buffer({Entry::Kind::CancelSpeed, 0, {}, 0, 1});
      return;
  }
  char character = static_cast<char>(first);
  if (character == ' ') {
    buffer({Entry::Kind::Character, ' ', {}, 0, 1});
  } else if (const std::string* pattern = patternOf(character)) {
    char upper = character >= 'a' ? static_cast<char>(character - 'a' + 'A') : character;
    buffer({Entry::Kind::Character, upper, *pattern, 0, 1});
  } else {
    violation("character " + hex(first) + " has no Morse here");
  }
}

void FakeWinkeyer::buffer(Entry entry) {
  bufferedBytes_ += entry.bytes;
  buffer_.push_back(std::move(entry));
  if (bufferedBytes_ > kBufferBytes) violation("buffer overflow");
}

// Carries the keying forward to now: edges, echoes, the end of a character,
// the PTT tail. Times come from the schedule, so lateness never adds up.
void FakeWinkeyer::advance(Clock::time_point now) {
  for (;;) {
    if (leading_) {
      if (now < leadEnd_) return;
      leading_ = false;
      startNext(leadEnd_);
      continue;
    }
    if (keying_) {
      while (edge_ < elements_.size() * 2) {
        const Element& element = elements_[edge_ / 2];
        bool down = edge_ % 2 == 0;
        if ((down ? element.down : element.up) > now) return;
        keyDown_ = down;
        record(down ? EventKind::KeyDown : EventKind::KeyUp, now);
        if (down && edge_ == 0) current_.start = now;
        ++edge_;
        if (!down && edge_ == elements_.size() * 2) {
          current_.end = now;
          keyed_.push_back(current_);
          if (echo_ && current_.character == '"') {
            reply('S');
            reply('N');
          } else if (echo_) {
            reply(static_cast<std::uint8_t>(current_.character));
          }
        }
      }
      if (now < characterEnd_) return;
      keying_ = false;
      if (elements_.empty()) {
        current_.end = now;
        keyed_.push_back(current_);
        if (echo_) reply(' ');
      }
      if (!startNext(characterEnd_)) {
        tailRunning_ = true;
        pttOff_ = characterEnd_ + std::chrono::milliseconds(tailSteps_ * 10);
      }
      continue;
    }
    if (tailRunning_) {
      if (startNext(std::max(now, characterEnd_))) {
        tailRunning_ = false;
        continue;
      }
      if (now < pttOff_) return;
      tailRunning_ = false;
      if (pttHeld_) continue;
      ptt_ = false;
      record(EventKind::PttOff, now);
      continue;
    }
    bool waiting = std::any_of(buffer_.begin(), buffer_.end(), [](const Entry& entry) {
      return entry.kind == Entry::Kind::Character || entry.kind == Entry::Kind::Merged;
    });
    if (!waiting) {
      startNext(now);  // speed changes at the head act at once
      return;
    }
    if (ptt_) {  // held by the host: no lead again
      startNext(now);
      continue;
    }
    ptt_ = true;
    record(EventKind::PttOn, now);
    leading_ = true;
    leadEnd_ = now + std::chrono::milliseconds(leadSteps_ * 10);
  }
}

// Takes the buffer's head up to its next character and starts keying that
// at start; false when there is no character to key.
bool FakeWinkeyer::startNext(Clock::time_point start) {
  while (!buffer_.empty()) {
    Entry entry = std::move(buffer_.front());
    buffer_.pop_front();
    bufferedBytes_ -= entry.bytes;
    if (entry.kind == Entry::Kind::Speed) {
      overrideWpm_ = entry.wpm;
      continue;
    }
    if (entry.kind == Entry::Kind::CancelSpeed) {
      overrideWpm_ = 0;
      continue;
    }
    int wpm = currentWpm();
    Clock::duration unit = unitOf(wpm);
    current_ = {entry.character, wpm, start, start};
    elements_.clear();
    edge_ = 0;
    Clock::time_point at = start;
    for (char symbol : entry.pattern) {
      Clock::time_point up = at + (symbol == '-' ? 3 * unit : unit);
      elements_.push_back({at, up});
      at = up + unit;
    }
    // A word space adds four units to the three that ended the character before.
    characterEnd_ = elements_.empty() ? start + 4 * unit : at + 2 * unit;
    keying_ = true;
    return true;
  }
  return false;
}

void FakeWinkeyer::stopKeying(Clock::time_point now) {
  if (keyDown_) {
    keyDown_ = false;
    record(EventKind::KeyUp, now);
  }
  keying_ = leading_ = tailRunning_ = pttHeld_ = false;
  if (ptt_) {
    ptt_ = false;
    record(EventKind::PttOff, now);
  }
}

void FakeWinkeyer::sendStatus() {
  if (!open_) return;
  bool busy = ptt_ || keying_ || leading_ || tailRunning_;
  std::uint8_t status = static_cast<std::uint8_t>(0xC0 | (busy ? kBusy : 0) |
                                                  (bufferedBytes_ > kXoffBytes ? kXoff : 0));
  if (status == statusSent_) return;
  statusSent_ = status;
  reply(status);
}

void FakeWinkeyer::reply(std::uint8_t byte) {
  if (master_ < 0 || silent_) return;
  [[maybe_unused]] ssize_t written = ::write(master_, &byte, 1);
}

void FakeWinkeyer::violation(std::string what) { violations_.push_back(std::move(what)); }

Clock::time_point FakeWinkeyer::nextDeadline() const {
  Clock::time_point far = Clock::now() + std::chrono::seconds(1);
  if (leading_) return leadEnd_;
  if (keying_) {
    if (edge_ < elements_.size() * 2) {
      const Element& element = elements_[edge_ / 2];
      return edge_ % 2 == 0 ? element.down : element.up;
    }
    return characterEnd_;
  }
  if (tailRunning_) return pttOff_;
  return far;
}

}  // namespace kori::testing
