// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/parallel_line.h"

#include <fcntl.h>
#include <linux/ppdev.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/key_lines/device_check.h"
#include "platform/linux/key_lines/line_values.h"
#include "platform/linux/process/signal_idle.h"

namespace kori::platform {

namespace {

// A parallel port has no hang-up on close: close() writes idle before the
// release, and the fatal-signal handlers do the same through signal_idle.
class ParallelLine : public KeyLineDevice {
 public:
  explicit ParallelLine(int fd) : fd_(fd) { armSignalIdle(SignalIdleKind::Parallel, fd); }
  ~ParallelLine() override { close(); }

  int write(std::uint8_t value) override {
    if (fd_ < 0) return EBADF;
    unsigned char control = value & kParallelWritableBits;
    if (control == control_) return 0;
    if (int error = ioctlOrError(fd_, PPWCONTROL, &control)) {
      disarmSignalIdle();
      ::close(fd_);
      fd_ = -1;
      return error;
    }
    control_ = control;
    return 0;
  }

  void close() override {
    if (fd_ < 0) return;
    disarmSignalIdle();
    unsigned char idle = kParallelIdleControl;
    ioctlOrError(fd_, PPWCONTROL, &idle);
    ioctlOrError(fd_, PPRELEASE, nullptr);
    ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  unsigned char control_ = kParallelIdleControl;
};

OpenedLine refuse(std::string problem, bool beforeOpen) {
  OpenedLine result;
  result.problem = std::move(problem);
  result.refusedBeforeOpen = beforeOpen;
  return result;
}

OpenedLine refuseOpen(int fd, bool claimed, int error) {
  if (claimed) ioctlOrError(fd, PPRELEASE, nullptr);
  ::close(fd);
  return refuse(openProblem(error, PortType::Parallel), false);
}

}  // namespace

OpenedLine openParallelLine(const std::string& path, const std::vector<std::uint64_t>& consoles) {
  DeviceFacts facts = examineDevice(path, consoles);
  if (std::string problem = deviceProblem(facts, PortType::Parallel); !problem.empty())
    return refuse(problem, true);

  int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return refuse(openProblem(errno, PortType::Parallel), false);
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISCHR(info.st_mode) || info.st_rdev != facts.deviceNumber) {
    ::close(fd);
    return refuse("changed while opening", false);
  }
  // PPEXCL must come before the claim; the register ioctls need the claim.
  if (int error = ioctlOrError(fd, PPEXCL, nullptr)) return refuseOpen(fd, false, error);
  if (int error = ioctlOrError(fd, PPCLAIM, nullptr)) return refuseOpen(fd, false, error);
  unsigned char control = kParallelIdleControl;
  if (int error = ioctlOrError(fd, PPWCONTROL, &control)) return refuseOpen(fd, true, error);
  if (int error = ioctlOrError(fd, PPRCONTROL, &control)) return refuseOpen(fd, true, error);

  OpenedLine result;
  result.device = std::make_unique<ParallelLine>(fd);
  result.initialValue = control;
  return result;
}

}  // namespace kori::platform
