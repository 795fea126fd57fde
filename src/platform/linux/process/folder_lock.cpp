// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files.h"
#include "platform/linux/linux_platform.h"

namespace kori::platform {
namespace {

// 0, or why the exclusive lock was not taken; never waits.
int lockAtOnce(int fd) {
  int result;
  do {
    result = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  return result == 0 ? 0 : errno;
}

// Some network file systems lock no folder: the lock file stands in there.
bool folderCannotBeLocked(int error) {
  return error == EBADF || error == ENOLCK || error == EOPNOTSUPP;
}

}  // namespace

int holdLockFile(const std::string& path) {
  // Read-only is enough for flock; O_NONBLOCK keeps a FIFO planted under the
  // name from holding the start.
  int fd = ::open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return errno;
  struct stat info {};
  int error = ::fstat(fd, &info) != 0 ? errno : 0;
  if (error == 0 && !S_ISREG(info.st_mode)) error = EINVAL;  // a FIFO, a device
  if (error == 0) error = lockAtOnce(fd);
  if (error != 0) ::close(fd);
  return error;  // on success fd stays open: the lock is held until the process ends
}

int holdFolderLock(const std::string& path) {
  // A link under the lock's name is no lock of ours; the operator removes it.
  struct stat name {};
  if (::lstat(path.c_str(), &name) == 0 && S_ISLNK(name.st_mode)) return ELOOP;
  int folder = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    // Nothing done to the names inside the folder can take this lock away.
    int error = lockAtOnce(folder);
    if (error == 0) return 0;  // folder stays open, and locked, until the process ends
    ::close(folder);
    if (!folderCannotBeLocked(error)) return error;
  }
  return holdLockFile(path);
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
