// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/key_line_device.h"

#include <sys/ioctl.h>

#include <cerrno>

namespace kori::platform {

int ioctlOrError(int fd, unsigned long request, void* argument) {
  while (::ioctl(fd, request, argument) != 0) {
    if (errno != EINTR) return errno;
  }
  return 0;
}

}  // namespace kori::platform
