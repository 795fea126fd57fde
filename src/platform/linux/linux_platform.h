// The Linux platform: ncursesw terminal, monotonic and UTC clocks, deadline
// waits that keep reading the keyboard, the sidetone and the key-line device.
#pragma once

#include "platform/platform.h"

namespace kori::platform {

class LinuxPlatform : public Platform {
 public:
  // Opens the terminal; returns 0 or an error number.
  int start();
  // Restores the terminal, puts the key line idle and the tone off.
  void shutdown();

  std::int64_t nowMicros() override;
  CivilTime utcNow() override;
  bool waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) override;
  bool keyWaiting() override;
  Key readKey() override;
  void present(const Screen& screen) override;
  void toneOn(int hertz) override;
  void toneOff() override;
  PortDescription describePort(int choice) override;
  std::uint8_t openPort(int choice) override;
  void writePort(std::uint8_t value) override;
  std::string takePortNotice() override;
};

}  // namespace kori::platform
