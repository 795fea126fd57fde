// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/fake/fake_platform.h"

#include <unistd.h>

#include <algorithm>
#include <utility>

namespace kori::platform {
namespace {

// Days from 1970-01-01 to a civil date (proleptic Gregorian).
std::int64_t daysFromCivil(int year, int month, int day) {
  year -= month <= 2;
  const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
  const std::int64_t yearOfEra = year - era * 400;
  const std::int64_t dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const std::int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + dayOfEra - 719468;
}

CivilTime civilFromSeconds(std::int64_t seconds) {
  std::int64_t days = seconds / 86400;
  std::int64_t rest = seconds % 86400;
  days += 719468;
  const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const std::int64_t dayOfEra = days - era * 146097;
  const std::int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const std::int64_t monthIndex = (5 * dayOfYear + 2) / 153;
  CivilTime time;
  time.day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  time.month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  time.year = static_cast<int>(yearOfEra + era * 400 + (time.month <= 2));
  time.hour = static_cast<int>(rest / 3600);
  time.minute = static_cast<int>(rest / 60 % 60);
  time.second = static_cast<int>(rest % 60);
  return time;
}

}  // namespace

FakePlatform::FakePlatform() {
  setWallClock(CivilTime{2024, 1, 14, 18, 5, 0});
  for (int choice = 1; choice <= 6; ++choice) ports_[choice] = {"none", true, ""};
}

void FakePlatform::push(Key key, std::int64_t atMicros) {
  if (!keys_.empty()) atMicros = std::max(atMicros, keys_.back().atMicros);
  keys_.push_back({atMicros, key});
}

void FakePlatform::pressKey(std::uint8_t character, std::int64_t atMicros) {
  push({false, character}, atMicros);
}

void FakePlatform::pressExtended(std::uint8_t scanCode, std::int64_t atMicros) {
  push({true, scanCode}, atMicros);
}

void FakePlatform::typeText(std::string_view text, std::int64_t atMicros) {
  for (char character : text) pressKey(static_cast<std::uint8_t>(character), atMicros);
}

void FakePlatform::setWallClock(const CivilTime& start) {
  wallStartSeconds_ = daysFromCivil(start.year, start.month, start.day) * 86400 +
                      start.hour * 3600 + start.minute * 60 + start.second - now_ / 1000000;
}

void FakePlatform::setPort(int choice, PortDescription description) {
  ports_[choice] = std::move(description);
}

void FakePlatform::clearRecords() {
  tones_.clear();
  lineChanges_.clear();
  presentCount_ = 0;
}

CivilTime FakePlatform::utcNow() {
  CivilTime time = civilFromSeconds(wallStartSeconds_ + now_ / 1000000);
  time.microsecond = static_cast<int>(now_ % 1000000);
  return time;
}

bool FakePlatform::waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) {
  if (wakeOnKey && keys_.empty() && now_ >= idleUntil_) throw ScriptExhausted{};
  if (wakeOnKey && !keys_.empty() && keys_.front().atMicros <= deadlineMicros) {
    now_ = std::max(now_, keys_.front().atMicros);
    return true;
  }
  now_ = std::max(now_, deadlineMicros);
  return keyWaiting();
}

bool FakePlatform::keyWaiting() { return !keys_.empty() && keys_.front().atMicros <= now_; }

Key FakePlatform::readKey() {
  if (keys_.empty()) throw ScriptExhausted{};
  ScriptedKey next = keys_.front();
  keys_.pop_front();
  now_ = std::max(now_, next.atMicros);
  return next.key;
}

void FakePlatform::present(const Screen& screen) {
  ++presentCount_;
  lastPresented_ = screen;
}

void FakePlatform::toneOn(int hertz) { tones_.push_back({now_, hertz}); }

void FakePlatform::toneOff() { tones_.push_back({now_, 0}); }

PortDescription FakePlatform::describePort(int choice) { return ports_[choice]; }

void FakePlatform::openPort(int choice) {
  openedPort_ = choice;
  lostPort_ = 0;
}

bool FakePlatform::reopenLostPort() {
  dropLostKeyer();
  if (lostPort_ == 0 || lostPort_ != openedPort_) return false;
  ++reopenTries_;
  const std::string& target = ports_[openedPort_].target;
  if (reopened_ == nullptr) {
    portNotice_ = {"Key line lost", {}, target};
    return false;
  }
  keyerDevices_[openedPort_] = std::exchange(reopened_, nullptr);
  lostPort_ = 0;
  portNotice_ = {"Key line back", {}, target};
  return true;
}

void FakePlatform::setLine(LineState state) { lineChanges_.push_back({now_, state}); }

PortNotice FakePlatform::takePortNotice() {
  dropLostKeyer();
  return std::exchange(portNotice_, {});
}

void FakePlatform::setKeyerDevice(int choice, FakeKeyerDevice* device) {
  if (device == nullptr) {
    keyerDevices_.erase(choice);
  } else {
    keyerDevices_[choice] = device;
  }
}

KeyerDevice* FakePlatform::keyerDevice() {
  dropLostKeyer();
  auto found = keyerDevices_.find(openedPort_);
  return found == keyerDevices_.end() ? nullptr : found->second;
}

void FakePlatform::dropLostKeyer() {
  auto found = keyerDevices_.find(openedPort_);
  if (found == keyerDevices_.end() || !found->second->reportedLost()) return;
  keyerDevices_.erase(found);
  lostPort_ = openedPort_;
  portNotice_ = {"Key line lost", {}, ports_[openedPort_].target};
}

FolderLock FakePlatform::lockWorkingFolder(const std::string& lockName) {
  if (folderLockAnswer_ == 0) {
    folderLockTaken_ = lockName;
    return {};
  }
  char path[4096];
  return {folderLockAnswer_, ::getcwd(path, sizeof path) ? path : "."};
}

}  // namespace kori::platform
