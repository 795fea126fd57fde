// SPDX-License-Identifier: GPL-3.0-or-later
// A platform for tests: virtual time that sleeping advances at once, scripted
// keys that arrive at given virtual times, a settable UTC wall clock that
// advances with virtual time, and records of every tone and key-line state change.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/fake/fake_keyer_device.h"
#include "platform/platform.h"

namespace kori::platform {

// Thrown when the program waits for a key and the script has none left, so a
// test of an endless loop ends.
struct ScriptExhausted {};

class FakePlatform : public Platform {
 public:
  struct ScriptedKey {
    std::int64_t atMicros;
    Key key;
  };
  struct ToneEvent {
    std::int64_t atMicros;
    int hertz;  // 0 = off
  };
  struct LineChange {
    std::int64_t atMicros;
    LineState state;
  };

  FakePlatform();

  // Script. Keys queue in order; each arrives at max(its time, the previous key's).
  void pressKey(std::uint8_t character, std::int64_t atMicros = 0);
  void pressExtended(std::uint8_t scanCode, std::int64_t atMicros = 0);
  // Each character of text as a key, all arriving at atMicros.
  void typeText(std::string_view text, std::int64_t atMicros = 0);
  std::size_t keysLeft() const { return keys_.size(); }

  // Wall clock at virtual time 0 is `start`; it advances with virtual time.
  void setWallClock(const CivilTime& start);
  // Lets the idle key wait run on with an empty script until this virtual
  // time, before the run ends with ScriptExhausted.
  void setIdleUntil(std::int64_t micros) { idleUntil_ = micros; }
  void advance(std::int64_t micros) { now_ += micros; }
  // What clockSync answers from now on; synchronised to start with.
  void setClockSync(ClockSync sync) { clockSync_ = sync; }

  // Keying ports.
  void setPort(int choice, PortDescription description);
  int openedPort() const { return openedPort_; }
  void losePort(std::string notice) { portNotice_ = {std::move(notice), {}, {}}; }
  // The port keys through this keyer that takes text once it is opened;
  // nullptr takes it out. The test owns the device. A device that reported
  // its loss is dropped with the notice "Key line lost: TARGET".
  void setKeyerDevice(int choice, FakeKeyerDevice* device);
  // The device a reopen of the lost keyer finds (nullptr: none), and how
  // many reopens were tried.
  void setReopenedKeyer(FakeKeyerDevice* device) { reopened_ = device; }
  int reopenTries() const { return reopenTries_; }

  // Records.
  const std::vector<ToneEvent>& tones() const { return tones_; }
  // Every setLine, a repeated state included.
  const std::vector<LineChange>& lineChanges() const { return lineChanges_; }
  int presentCount() const { return presentCount_; }
  const Screen& lastPresented() const { return lastPresented_; }
  void clearRecords();

  // Platform.
  std::int64_t nowMicros() override { return now_; }
  CivilTime utcNow() override;
  ClockSync clockSync() override { return clockSync_; }
  bool waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) override;
  bool keyWaiting() override;
  Key readKey() override;
  void present(const Screen& screen) override;
  void toneOn(int hertz) override;
  void toneOff() override;
  PortDescription describePort(int choice) override;
  void openPort(int choice) override;
  void setLine(LineState state) override;
  PortNotice takePortNotice() override;
  bool reopenLostPort() override;
  KeyerDevice* keyerDevice() override;
  FolderLock lockWorkingFolder(const std::string& lockName) override;
  Multiplexer multiplexer() override { return multiplexer_; }

  // What multiplexer() answers; none to start with.
  void setMultiplexer(Multiplexer multiplexer) { multiplexer_ = multiplexer; }

  // The folder lock: what taking it answers (0 grants it), and the name it
  // was taken under (empty until then).
  void setFolderLockAnswer(int error) { folderLockAnswer_ = error; }
  const std::string& folderLockTaken() const { return folderLockTaken_; }

 private:
  void push(Key key, std::int64_t atMicros);
  void dropLostKeyer();

  std::int64_t now_ = 0;
  std::int64_t idleUntil_ = 0;
  std::int64_t wallStartSeconds_ = 0;  // seconds since 1970 at virtual time 0
  ClockSync clockSync_;
  std::deque<ScriptedKey> keys_;
  std::vector<ToneEvent> tones_;
  std::vector<LineChange> lineChanges_;
  std::map<int, PortDescription> ports_;
  int openedPort_ = 0;
  std::map<int, FakeKeyerDevice*> keyerDevices_;
  PortNotice portNotice_;
  int lostPort_ = 0;  // the port whose keyer was lost, until it is back
  FakeKeyerDevice* reopened_ = nullptr;
  int reopenTries_ = 0;
  int folderLockAnswer_ = 0;
  std::string folderLockTaken_;
  Multiplexer multiplexer_;
  int presentCount_ = 0;
  Screen lastPresented_;
};

}  // namespace kori::platform
