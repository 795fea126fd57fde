#include "platform/linux/linux_platform.h"

#include <unistd.h>

#include <chrono>
#include <ctime>
#include <thread>

namespace kori::platform {

int LinuxPlatform::start() { return 0; }
void LinuxPlatform::shutdown() {}

std::int64_t LinuxPlatform::nowMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

CivilTime LinuxPlatform::utcNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  gmtime_r(&now, &parts);
  return {parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
          parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

bool LinuxPlatform::waitUntil(std::int64_t deadlineMicros, bool) {
  std::int64_t left = deadlineMicros - nowMicros();
  if (left > 0) std::this_thread::sleep_for(std::chrono::microseconds(left));
  return false;
}

bool LinuxPlatform::keyWaiting() { return false; }

Key LinuxPlatform::readKey() {
  char byte = 0;
  if (::read(0, &byte, 1) != 1) return {true, 45};
  return {false, static_cast<std::uint8_t>(byte)};
}

void LinuxPlatform::present(const Screen&) {}
void LinuxPlatform::toneOn(int) {}
void LinuxPlatform::toneOff() {}
PortDescription LinuxPlatform::describePort(int) { return {"none", false, "not built yet"}; }
std::uint8_t LinuxPlatform::openPort(int) { return 0; }
void LinuxPlatform::writePort(std::uint8_t) {}
std::string LinuxPlatform::takePortNotice() { return {}; }

}  // namespace kori::platform
