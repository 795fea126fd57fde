// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/serial_line.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/key_lines/console_devices.h"
#include "platform/linux/key_lines/device_check.h"
#include "platform/linux/key_lines/line_values.h"
#include "platform/linux/process/signal_idle.h"

namespace kori::platform {

namespace {

constexpr int kBothLines = TIOCM_DTR | TIOCM_RTS;

int modemLinesOf(std::uint8_t value) {
  return ((value & kSerialDtrBit) ? TIOCM_DTR : 0) | ((value & kSerialRtsBit) ? TIOCM_RTS : 0);
}

// Only DTR and RTS are ever changed, with TIOCMBIS / TIOCMBIC: TIOCMSET would
// also clear OUT2, which the driver owns. HUPCL stays on, so the last close
// (a crash included) drops both lines.
class SerialLine : public KeyLineDevice {
 public:
  explicit SerialLine(int fd) : fd_(fd) { armSignalIdle(SignalIdleKind::Serial, fd); }
  ~SerialLine() override { close(); }

  int write(std::uint8_t value) override {
    if (fd_ < 0) return EBADF;
    int wanted = modemLinesOf(value);
    int toClear = lines_ & ~wanted;
    int toSet = wanted & ~lines_;
    // Key up before anything else changes.
    if (toClear != 0) {
      if (int error = ioctlOrError(fd_, TIOCMBIC, &toClear)) return lose(error);
    }
    if (toSet != 0) {
      if (int error = ioctlOrError(fd_, TIOCMBIS, &toSet)) return lose(error);
    }
    lines_ = wanted;
    return 0;
  }

  void close() override {
    if (fd_ < 0) return;
    disarmSignalIdle();
    int both = kBothLines;
    ioctlOrError(fd_, TIOCMBIC, &both);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int lose(int error) {
    disarmSignalIdle();
    ::close(fd_);
    fd_ = -1;
    return error;
  }

  int fd_;
  int lines_ = 0;  // DTR and RTS as last set; both clear after open
};

OpenedLine refuse(std::string problem, bool beforeOpen) {
  OpenedLine result;
  result.problem = std::move(problem);
  result.refusedBeforeOpen = beforeOpen;
  return result;
}

OpenedLine refuseOpen(int fd, std::string problem) {
  ::close(fd);
  return refuse(std::move(problem), false);
}

}  // namespace

OpenedLine openSerialLine(const std::string& path, const std::vector<std::uint64_t>& consoles) {
  DeviceFacts facts = examineDevice(path, consoles);
  if (std::string problem = deviceProblem(facts, PortType::Serial); !problem.empty())
    return refuse(problem, true);

  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return refuse(openProblem(errno, PortType::Serial), false);
  // Opening raised DTR and RTS (PTT!): both down in one call, before anything else.
  int both = kBothLines;
  if (int error = ioctlOrError(fd, TIOCMBIC, &both))
    return refuseOpen(fd, openProblem(error, PortType::Serial));

  // The path may have changed between stat and open.
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || info.st_rdev != facts.deviceNumber)
    return refuseOpen(fd, "changed while opening");
  if (isConsoleDevice(info.st_rdev, consoles)) return refuseOpen(fd, "a console, never a key line");

  if (int error = ioctlOrError(fd, TIOCEXCL, nullptr))
    return refuseOpen(fd, openProblem(error, PortType::Serial));
  int status = 0;
  if (int error = ioctlOrError(fd, TIOCMGET, &status))
    return refuseOpen(fd, openProblem(error, PortType::Serial));

  OpenedLine result;
  result.device = std::make_unique<SerialLine>(fd);
  result.initialValue = 0;
  return result;
}

}  // namespace kori::platform
