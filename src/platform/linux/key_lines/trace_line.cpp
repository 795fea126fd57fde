// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/trace_line.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files.h"
#include "platform/linux/key_lines/line_values.h"
#include "platform/linux/key_lines/trace_format.h"
#include "platform/linux/process/signal_idle.h"

namespace kori::platform {

namespace {

int writeAll(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    ssize_t done = ::write(fd, data, length);
    if (done < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    data += done;
    length -= static_cast<std::size_t>(done);
  }
  return 0;
}

class TraceLine : public KeyLineDevice {
 public:
  TraceLine(int fd, PortType type, std::int64_t startMicros)
      : fd_(fd), type_(type), startMicros_(startMicros), value_(idleValueOf(type)) {
    armSignalIdle(SignalIdleKind::Trace, fd, startMicros, value_);
  }
  ~TraceLine() override { close(); }

  int writeLine(std::uint8_t value, std::int64_t micros) {
    char line[kTraceLineCapacity];
    const char* state = lineStateName(type_, value);
    std::size_t length = formatTraceLine(line, micros, state, value);
    // Keyed before the line says so, idle only once it does: an end between
    // the two never leaves a last line that is not IDLE.
    const bool idle = std::strcmp(state, "IDLE") == 0;
    if (!idle) noteTraceIdle(false);
    value_ = value;
    int error = writeAll(fd_, line, length);
    if (idle) noteTraceIdle(true);
    return error;
  }

  int write(std::uint8_t value) override {
    if (fd_ < 0) return EBADF;
    if (value == value_) return 0;  // one line per change
    if (int error = writeLine(value, monotonicMicros() - startMicros_)) {
      disarmSignalIdle();
      ::close(fd_);
      fd_ = -1;
      return error;
    }
    return 0;
  }

  void close() override {
    if (fd_ < 0) return;
    disarmSignalIdle();
    write(idleValueOf(type_));
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  PortType type_;
  std::int64_t startMicros_;
  std::uint8_t value_;
};

// The own file of the working folder that is this very file (a hard link to
// the log, or the log a link of its own points here), empty when none is.
std::string ownFileSharing(const struct stat& file) {
  std::string found;
  DIR* folder = ::opendir(".");
  if (folder == nullptr) return found;
  while (const struct dirent* entry = ::readdir(folder)) {
    if (!isContestFileName(entry->d_name)) continue;
    struct stat info {};
    if (::stat(entry->d_name, &info) == 0 && info.st_dev == file.st_dev &&
        info.st_ino == file.st_ino) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(folder);
  return found;
}

std::string sameFileProblem(const std::string& own) {
  return "trace file is the same file as " + own;
}

OpenedLine refuse(std::string problem, bool beforeOpen) {
  OpenedLine result;
  result.problem = std::move(problem);
  result.refusedBeforeOpen = beforeOpen;
  return result;
}

}  // namespace

std::string traceProblem(const std::string& name) {
  if (!isPlainFileName(name)) return "trace needs a plain file name";
  if (isContestFileName(name)) return "trace file is one of the program's own files";
  struct stat info {};
  if (::lstat(name.c_str(), &info) == 0) {
    if (S_ISLNK(info.st_mode)) return "trace file is a symbolic link";
    if (!S_ISREG(info.st_mode)) return "trace file is not a plain file";
    if (std::string own = ownFileSharing(info); !own.empty()) return sameFileProblem(own);
    if (::access(name.c_str(), W_OK) != 0) return "no permission to write the trace file";
    return {};
  }
  if (errno != ENOENT) return std::string("trace file: ") + std::strerror(errno);
  if (::access(".", W_OK) != 0) return "working folder not writable";
  return {};
}

OpenedLine openTraceLine(const std::string& name, PortType type) {
  // Checked first so that open() never reaches a device, a FIFO or a link.
  if (std::string problem = traceProblem(name); !problem.empty()) return refuse(problem, true);
  // Truncated only once the file opened is known to be none of the program's
  // own, so a link made meanwhile loses nothing.
  int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    return refuse(errno == ELOOP ? "trace file is a symbolic link"
                                 : std::string("trace file: ") + std::strerror(errno),
                  false);
  }
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return refuse("trace file is not a plain file", false);
  }
  if (std::string own = ownFileSharing(info); !own.empty()) {
    ::close(fd);
    return refuse(sameFileProblem(own), false);
  }
  if (::ftruncate(fd, 0) != 0) {
    int error = errno;
    ::close(fd);
    return refuse(std::string("trace file: ") + std::strerror(error), false);
  }
  std::int64_t start = monotonicMicros();
  auto line = std::make_unique<TraceLine>(fd, type, start);
  if (int error = line->writeLine(idleValueOf(type), 0)) {
    return refuse(std::string("trace file: ") + std::strerror(error), false);
  }
  OpenedLine result;
  result.device = std::move(line);
  result.initialValue = idleValueOf(type);
  return result;
}

}  // namespace kori::platform
