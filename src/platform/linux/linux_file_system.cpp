#include "platform/linux/linux_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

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

}  // namespace

int LinuxFileSystem::open(const std::string& path, OpenMode mode, int& handle) {
  int flags = O_RDONLY | O_CLOEXEC;
  if (mode == OpenMode::CreateTruncate) flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
  if (mode == OpenMode::Append) flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC;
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

// link(2) names the symbolic link itself, never following it.
int LinuxFileSystem::link(const std::string& from, const std::string& to) {
  return errorOf(::link(from.c_str(), to.c_str()));
}

int LinuxFileSystem::unlink(const std::string& path) { return errorOf(::unlink(path.c_str())); }

// chmod sets the whole mode: the other bits are read first.
int LinuxFileSystem::makeOwnerWritable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  return errorOf(::chmod(path.c_str(), info.st_mode | S_IWUSR));
}

int LinuxFileSystem::stat(const std::string& path, PathKind& kind) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  kind = S_ISDIR(info.st_mode) ? PathKind::Folder : PathKind::File;
  return 0;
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
