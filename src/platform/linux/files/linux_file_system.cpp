// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/files/linux_file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace kori::platform {
namespace {

// Runs a system call again while a signal interrupts it; its result, or -1
// with errno set.
template <typename Call>
auto retried(Call call) {
  for (;;) {
    auto result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

int errorOf(int result) { return result == 0 ? 0 : errno; }

PathKind kindOf(mode_t mode) {
  if (S_ISREG(mode)) return PathKind::File;
  if (S_ISDIR(mode)) return PathKind::Folder;
  if (S_ISLNK(mode)) return PathKind::Link;
  return PathKind::Other;
}

OtherKind otherKindOf(mode_t mode) {
  if (S_ISFIFO(mode)) return OtherKind::Fifo;
  if (S_ISCHR(mode) || S_ISBLK(mode)) return OtherKind::Device;
  if (S_ISSOCK(mode)) return OtherKind::Socket;
  return OtherKind::Unknown;
}

void fill(PathInfo& info, const struct stat& status) {
  info.kind = kindOf(status.st_mode);
  info.other = otherKindOf(status.st_mode);
  info.size = static_cast<std::uint64_t>(status.st_size);
  info.permissions = status.st_mode & 07777;
  info.ownedByUser = status.st_uid == ::geteuid();
  info.identity = {static_cast<std::uint64_t>(status.st_dev),
                   static_cast<std::uint64_t>(status.st_ino)};
}

}  // namespace

int LinuxFileSystem::open(const std::string& path, OpenMode mode, int& handle) {
  // O_NONBLOCK: a FIFO opens at once (for writing, ENXIO without a reader);
  // a plain file reads and writes as it would without.
  int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
  if (mode == OpenMode::CreateTruncate)
    flags = O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC;
  if (mode == OpenMode::Append) flags = O_WRONLY | O_CREAT | O_APPEND | O_NONBLOCK | O_CLOEXEC;
  if (mode == OpenMode::CreateNew) flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  int fd = retried([&] { return ::open(path.c_str(), flags, 0644); });
  if (fd < 0) return errno;
  handle = fd;
  return 0;
}

int LinuxFileSystem::read(int handle, char* buffer, std::size_t size, std::size_t& count) {
  ssize_t result = retried([&] { return ::read(handle, buffer, size); });
  if (result < 0) return errno;
  count = static_cast<std::size_t>(result);
  return 0;
}

int LinuxFileSystem::write(int handle, std::string_view text, std::size_t& written) {
  ssize_t result = retried([&] { return ::write(handle, text.data(), text.size()); });
  if (result < 0) return errno;
  written = static_cast<std::size_t>(result);
  return 0;
}

int LinuxFileSystem::syncData(int handle) {
  return errorOf(retried([&] { return ::fdatasync(handle); }));
}

// Not retried: Linux frees the descriptor even when close is interrupted.
int LinuxFileSystem::close(int handle) { return errorOf(::close(handle)); }

int LinuxFileSystem::rename(const std::string& from, const std::string& to) {
  return errorOf(::rename(from.c_str(), to.c_str()));
}

// A link at from is followed, so a second name never is a second link to
// a file that a later rewrite replaces.
int LinuxFileSystem::link(const std::string& from, const std::string& to) {
  return errorOf(::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), AT_SYMLINK_FOLLOW));
}

int LinuxFileSystem::unlink(const std::string& path) { return errorOf(::unlink(path.c_str())); }

// Through a handle opened without following a link, so the mode changed is
// that of the file looked at. A file its owner cannot read is looked at by
// name, a link still refused.
int LinuxFileSystem::makeOwnerWritable(const std::string& path) {
  struct stat info {};
  int fd =
      retried([&] { return ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC); });
  if (fd < 0) {
    if (errno != EACCES) return errno;
    if (::lstat(path.c_str(), &info) != 0) return errno;
    if (S_ISLNK(info.st_mode)) return ELOOP;
    if (!S_ISREG(info.st_mode)) return EINVAL;
    return errorOf(::chmod(path.c_str(), (info.st_mode & 07777) | S_IWUSR));
  }
  int error = errorOf(::fstat(fd, &info));
  if (error == 0 && !S_ISREG(info.st_mode)) error = EINVAL;
  // fchmod sets the whole mode: the other bits are kept.
  if (error == 0) error = errorOf(::fchmod(fd, (info.st_mode & 07777) | S_IWUSR));
  ::close(fd);
  return error;
}

int LinuxFileSystem::inspectTarget(const std::string& path, PathInfo& info) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0) return errno;
  fill(info, status);
  return 0;
}

int LinuxFileSystem::inspectName(const std::string& path, PathInfo& info) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) return errno;
  fill(info, status);
  return 0;
}

int LinuxFileSystem::inspect(int handle, PathInfo& info) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return errno;
  fill(info, status);
  return 0;
}

int LinuxFileSystem::readLink(const std::string& path, std::string& target) {
  char buffer[4096];
  ssize_t length = ::readlink(path.c_str(), buffer, sizeof buffer);
  if (length < 0) return errno;
  if (static_cast<std::size_t>(length) == sizeof buffer) return ENAMETOOLONG;
  target.assign(buffer, static_cast<std::size_t>(length));
  return 0;
}

int LinuxFileSystem::listFolder(const std::string& folder, std::vector<std::string>& names) {
  names.clear();
  DIR* listing = ::opendir(folder.c_str());
  if (listing == nullptr) return errno;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
      names.emplace_back(entry->d_name);
    errno = 0;
  }
  int error = errno;
  ::closedir(listing);
  return error;
}

int LinuxFileSystem::setPermissions(int handle, unsigned permissions) {
  return errorOf(::fchmod(handle, static_cast<mode_t>(permissions & 07777)));
}

int LinuxFileSystem::truncate(int handle, std::uint64_t length) {
  return errorOf(retried([&] { return ::ftruncate(handle, static_cast<off_t>(length)); }));
}

int LinuxFileSystem::syncFolder(const std::string& folder) {
  int fd = retried([&] { return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); });
  if (fd < 0) return errno;
  int error = errorOf(retried([&] { return ::fsync(fd); }));
  ::close(fd);
  return error;
}

LinuxFileSystem& linuxFileSystem() {
  static LinuxFileSystem instance;
  return instance;
}

}  // namespace kori::platform
