#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "platform/file_system.h"

namespace kori::platform {
namespace {

using OpenMode = FileSystem::OpenMode;

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int writeAll(int handle, std::string_view text) {
  while (!text.empty()) {
    std::size_t written = 0;
    if (int error = fileSystem().write(handle, text, written)) return error;
    text.remove_prefix(std::min(written, text.size()));
  }
  return 0;
}

}  // namespace

LineReader::~LineReader() { close(); }

int LineReader::open(const std::string& path) {
  close();
  if (int error = fileSystem().open(path, OpenMode::Read, handle_)) {
    handle_ = -1;
    return error_ = error;
  }
  // A folder opens for reading on Linux; it is no text file.
  PathKind kind = PathKind::File;
  if (fileSystem().stat(path, kind) == 0 && kind == PathKind::Folder) {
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
  std::size_t count = 0;
  if (int error = fileSystem().read(handle_, chunk, sizeof chunk, count)) {
    error_ = error;
    return false;
  }
  if (count == 0) return false;
  buffer_.append(chunk, count);
  return true;
}

bool LineReader::next(std::string& line) {
  if (handle_ < 0 || error_ != 0) return false;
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
  if (handle_ >= 0) {
    int error = fileSystem().close(handle_);
    if (error_ == 0) error_ = error;
  }
  handle_ = -1;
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
  if (handle_ >= 0) fileSystem().close(handle_);
}

int OutputFile::open(const std::string& path, bool truncate) {
  // A rewrite is renamed into place and its folder synced then; an append
  // creates its file only when the file was removed, and must sync its name.
  createdPath_ = !truncate && !fileExists(path) ? path : std::string();
  error_ = fileSystem().open(path, truncate ? OpenMode::CreateTruncate : OpenMode::Append, handle_);
  if (error_ != 0) handle_ = -1;
  return error_;
}

int OutputFile::write(std::string_view text) {
  if (error_ != 0) return error_;
  if (handle_ < 0) return error_ = EBADF;
  error_ = writeAll(handle_, text);
  return error_;
}

int OutputFile::writeLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return write(line);
}

int OutputFile::syncAndClose() {
  if (handle_ < 0) return error_ != 0 ? error_ : EBADF;
  if (error_ == 0) error_ = fileSystem().syncData(handle_);
  int closeError = fileSystem().close(handle_);
  if (error_ == 0) error_ = closeError;
  handle_ = -1;
  if (error_ == 0 && !createdPath_.empty()) error_ = syncFolderOf(createdPath_);
  return error_;
}

std::string temporaryNameFor(const std::string& path) { return path + ".tmp"; }

int replaceFile(const std::string& path, std::string_view content) {
  std::string temporary = temporaryNameFor(path);
  OutputFile file;
  if (int error = file.open(temporary, true)) return error;
  file.write(content);
  if (int error = file.syncAndClose()) {
    fileSystem().unlink(temporary);
    return error;
  }
  if (int error = fileSystem().rename(temporary, path)) {
    fileSystem().unlink(temporary);
    return error;
  }
  return syncFolderOf(path);
}

bool fileExists(const std::string& path) {
  PathKind kind = PathKind::File;
  return fileSystem().stat(path, kind) == 0;
}

int makeOwnerWritable(const std::string& path) { return fileSystem().makeOwnerWritable(path); }

int removeFile(const std::string& path) { return fileSystem().unlink(path); }

int renameFile(const std::string& from, const std::string& to) {
  return fileSystem().rename(from, to);
}

int linkOrCopy(const std::string& from, const std::string& to) {
  PathKind kind = PathKind::File;
  if (int error = fileSystem().stat(from, kind)) return error;
  if (kind == PathKind::Folder) return EISDIR;
  std::string temporary = temporaryNameFor(to);
  fileSystem().unlink(temporary);  // one a power cut left
  int error = fileSystem().link(from, temporary);
  if (error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP) {
    std::string content;
    if (int readError = readWholeFile(from, content)) return readError;
    return replaceFile(to, content);
  }
  if (error == 0) error = fileSystem().rename(temporary, to);
  // Left only when the rename failed or `to` already named the same file.
  fileSystem().unlink(temporary);
  return error;
}

int syncFolderOf(const std::string& path) { return fileSystem().syncFolder(folderOf(path)); }

}  // namespace kori::platform
