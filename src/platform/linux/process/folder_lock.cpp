// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/linux/linux_platform.h"

namespace kori::platform {

int holdFolderLock(const std::string& path) {
  // Read-only is enough for flock; O_NONBLOCK keeps a FIFO planted under the
  // name from holding the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return errno;
  struct stat info {};
  int statError = ::fstat(fd, &info) != 0 ? errno : 0;
  if (statError == 0 && !S_ISREG(info.st_mode)) statError = EINVAL;  // a FIFO, a device
  if (statError != 0) {
    ::close(fd);
    return statError;
  }
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    int error = errno;
    ::close(fd);
    return error;
  }
  return 0;  // fd stays open: the lock is held until the process ends
}

std::string workingFolderPath() {
  char path[4096];
  return ::getcwd(path, sizeof path) ? std::string(path) : std::string(".");
}

FolderLock LinuxPlatform::lockWorkingFolder(const std::string& lockName) {
  FolderLock lock{holdFolderLock(lockName), {}};
  if (lock.error != 0) lock.folder = workingFolderPath();
  return lock;
}

}  // namespace kori::platform
