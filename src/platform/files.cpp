#include "platform/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <utility>

namespace kori::platform {
namespace {

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    ssize_t written = ::write(fd, text.data(), text.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

LineReader::~LineReader() { close(); }

int LineReader::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return error_ = errno;
  struct stat info {};
  if (::fstat(fd_, &info) == 0 && S_ISDIR(info.st_mode)) {
    close();
    return error_ = EISDIR;
  }
  return 0;
}

bool LineReader::fill() {
  if (start_ > 0) {
    buffer_.erase(0, start_);
    start_ = 0;
  }
  char chunk[65536];
  for (;;) {
    ssize_t count = ::read(fd_, chunk, sizeof chunk);
    if (count < 0) {
      if (errno == EINTR) continue;
      error_ = errno;
      return false;
    }
    if (count == 0) return false;
    buffer_.append(chunk, static_cast<std::size_t>(count));
    return true;
  }
}

bool LineReader::next(std::string& line) {
  if (fd_ < 0 || error_ != 0) return false;
  std::size_t end;
  while ((end = buffer_.find('\n', start_)) == std::string::npos) {
    if (!fill()) {
      if (error_ != 0 || start_ == buffer_.size()) return false;
      end = buffer_.size();  // a last line without an end
      break;
    }
  }
  std::size_t stop = end;
  if (stop > start_ && buffer_[stop - 1] == '\r') --stop;
  line.assign(buffer_, start_, stop - start_);
  start_ = std::min(end + 1, buffer_.size());
  return true;
}

int LineReader::close() {
  if (fd_ >= 0 && ::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  buffer_.clear();
  start_ = 0;
  return error_;
}

int readWholeFile(const std::string& path, std::string& content) {
  content.clear();
  LineReader reader;
  if (int error = reader.open(path)) return error;
  while (reader.fill()) {
  }
  content = std::move(reader.buffer_);
  return reader.close();
}

int readLines(const std::string& path, std::vector<std::string>& lines, bool* opened) {
  lines.clear();
  LineReader reader;
  int error = reader.open(path);
  if (opened != nullptr) *opened = error == 0;
  if (error != 0) return error;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  return reader.close();
}

OutputFile::~OutputFile() {
  if (fd_ >= 0) ::close(fd_);
}

int OutputFile::open(const std::string& path, bool truncate) {
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
  fd_ = ::open(path.c_str(), flags, 0644);
  error_ = fd_ < 0 ? errno : 0;
  return error_;
}

int OutputFile::write(std::string_view text) {
  if (error_ != 0) return error_;
  if (fd_ < 0) return error_ = EBADF;
  error_ = writeAll(fd_, text);
  return error_;
}

int OutputFile::writeLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return write(line);
}

int OutputFile::syncAndClose() {
  if (fd_ < 0) return error_ != 0 ? error_ : EBADF;
  if (error_ == 0 && ::fdatasync(fd_) != 0) error_ = errno;
  if (::close(fd_) != 0 && error_ == 0) error_ = errno;
  fd_ = -1;
  return error_;
}

std::string temporaryNameFor(const std::string& path) { return path + ".tmp"; }

int replaceFile(const std::string& path, std::string_view content) {
  std::string temporary = temporaryNameFor(path);
  OutputFile file;
  if (int error = file.open(temporary, true)) return error;
  file.write(content);
  if (int error = file.syncAndClose()) {
    ::unlink(temporary.c_str());
    return error;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::unlink(temporary.c_str());
    return error;
  }
  return syncFolderOf(path);
}

bool fileExists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

int makeOwnerWritable(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return errno;
  if (::chmod(path.c_str(), info.st_mode | S_IWUSR) != 0) return errno;
  return 0;
}

int removeFile(const std::string& path) { return ::unlink(path.c_str()) == 0 ? 0 : errno; }

int renameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

int linkOrCopy(const std::string& from, const std::string& to) {
  struct stat info {};
  if (::stat(from.c_str(), &info) != 0) return errno;
  if (S_ISDIR(info.st_mode)) return EISDIR;
  ::unlink(to.c_str());
  if (::link(from.c_str(), to.c_str()) == 0) return 0;
  if (errno != EPERM && errno != EXDEV && errno != EMLINK && errno != ENOTSUP) return errno;
  std::string content;
  if (int error = readWholeFile(from, content)) return error;
  OutputFile file;
  if (int error = file.open(to, true)) return error;
  file.write(content);
  return file.syncAndClose();
}

int syncFolderOf(const std::string& path) {
  int fd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error;
}

}  // namespace kori::platform
