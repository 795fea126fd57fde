// SPDX-License-Identifier: GPL-3.0-or-later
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

// The folder part of path with its slash, "" for a bare name.
std::string folderPrefixOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

bool sameButForCase(std::string_view a, std::string_view b) {
  auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

int writeAll(int handle, std::string_view text) {
  while (!text.empty()) {
    std::size_t written = 0;
    if (int error = fileSystem().write(handle, text, written)) return error;
    text.remove_prefix(std::min(written, text.size()));
  }
  return 0;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A link's text names a place relative to the link's own folder.
std::string linkTargetPath(const std::string& linkPath, const std::string& text) {
  return text.starts_with('/') ? text : folderPrefixOf(linkPath) + text;
}

// Writes content to temporary, fresh, and renames it over target.
int writeAndRename(const std::string& temporary, const std::string& target,
                   std::string_view content, unsigned permissions) {
  OutputFile file;
  if (int error = file.create(temporary, permissions)) return error;
  file.write(content);
  if (int error = file.syncAndClose()) {
    fileSystem().unlink(temporary);
    return error;
  }
  if (int error = fileSystem().rename(temporary, target)) {
    fileSystem().unlink(temporary);
    return error;
  }
  return syncFolderOf(target);
}

}  // namespace

std::string resolveName(const std::string& path) {
  PathInfo info;
  if (fileSystem().inspectName(path, info) != ENOENT) return path;
  std::string prefix = folderPrefixOf(path);
  std::string_view name = std::string_view(path).substr(prefix.size());
  std::vector<std::string> names;
  if (fileSystem().listFolder(prefix.empty() ? "." : prefix, names) != 0) return path;
  const std::string* match = nullptr;
  for (const std::string& candidate : names) {
    if (!sameButForCase(candidate, name)) continue;
    if (match != nullptr) return path;  // two of them: neither is the one meant
    match = &candidate;
  }
  return match != nullptr ? prefix + *match : path;
}

LineReader::~LineReader() { close(); }

int LineReader::open(const std::string& path, std::size_t mostBytes) {
  close();
  error_ = 0;
  mostBytes_ = mostBytes;
  bytesRead_ = 0;
  atStart_ = true;
  if (int error = fileSystem().open(resolveName(path), OpenMode::Read, handle_)) {
    handle_ = -1;
    return error_ = error;
  }
  // Looked at once open, so what is read is what was looked at. A folder
  // opens for reading on Linux; it is no text file, nor is a FIFO or a
  // device, which would wait or never end.
  PathInfo info;
  int error = fileSystem().inspect(handle_, info);
  if (error == 0 && info.kind == PathKind::Folder) error = EISDIR;
  if (error == 0 && info.kind != PathKind::File) error = EINVAL;
  if (error == 0 && info.size > mostBytes) error = EFBIG;
  if (error != 0) {
    close();
    return error_ = error;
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
  bytesRead_ += count;
  if (bytesRead_ > mostBytes_) {
    error_ = EFBIG;
    return false;
  }
  buffer_.append(chunk, count);
  return true;
}

bool LineReader::next(std::string& line) {
  if (handle_ < 0 || error_ != 0) return false;
  if (atStart_) {
    while (buffer_.size() < kByteOrderMark.size() && fill()) {
    }
    if (error_ != 0) return false;
    // An editor that added a mark to a marked file leaves two: all go.
    while (std::string_view(buffer_).substr(start_).starts_with(kByteOrderMark)) {
      start_ += kByteOrderMark.size();
      while (buffer_.size() - start_ < kByteOrderMark.size() && fill()) {
      }
      if (error_ != 0) return false;
    }
    atStart_ = false;
  }
  std::size_t end;
  while ((end = buffer_.find_first_of("\r\n", start_)) == std::string::npos ||
         (buffer_[end] == '\r' && end + 1 == buffer_.size())) {
    // A CR last in the buffer may be the first half of a CR LF.
    if (!fill()) {
      if (error_ != 0 || start_ == buffer_.size()) return false;
      // fill moved the buffer's text to its front: end is looked for again.
      end = std::min(buffer_.find_first_of("\r\n", start_), buffer_.size());
      break;  // a last line without an end, or ending in a CR
    }
  }
  line.assign(buffer_, start_, end - start_);
  std::size_t after = end + 1;
  if (end < buffer_.size() && buffer_[end] == '\r' && after < buffer_.size() &&
      buffer_[after] == '\n')
    ++after;
  start_ = std::min(after, buffer_.size());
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

int readWholeFile(const std::string& path, std::string& content, std::size_t mostBytes) {
  content.clear();
  LineReader reader;
  if (int error = reader.open(path, mostBytes)) return error;
  while (reader.fill()) {
  }
  content = std::move(reader.buffer_);
  return reader.close();
}

int readLines(const std::string& path, std::vector<std::string>& lines, bool* opened,
              std::size_t mostBytes) {
  lines.clear();
  LineReader reader;
  int error = reader.open(path, mostBytes);
  if (opened != nullptr) *opened = error == 0;
  if (error != 0) return error;
  std::string line;
  while (reader.next(line)) lines.push_back(line);
  error = reader.close();
  // Too large is the file's fault, as at the open, not a failed read.
  if (opened != nullptr && error == EFBIG) *opened = false;
  return error;
}

OutputFile::~OutputFile() {
  if (handle_ >= 0) fileSystem().close(handle_);
}

int OutputFile::open(const std::string& path, bool truncate) {
  append_ = !truncate;
  lengthAtOpen_ = 0;
  createdPath_.clear();
  // A rewrite is renamed into place and its folder synced then; an append
  // creates its file only when the file was removed, and must sync its name.
  std::string name = resolveName(path);
  PathKind kind;
  if (!truncate && fileSystem().stat(name, kind) != 0) createdPath_ = name;
  error_ = fileSystem().open(name, truncate ? OpenMode::CreateTruncate : OpenMode::Append, handle_);
  if (error_ != 0) {
    handle_ = -1;
    return error_;
  }
  PathInfo info;
  if (append_ && fileSystem().inspect(handle_, info) == 0) lengthAtOpen_ = info.size;
  return 0;
}

int OutputFile::create(const std::string& path, unsigned permissions) {
  append_ = false;
  createdPath_.clear();
  handle_ = -1;
  // One a crash left, or a planted link, is removed; a folder there stays,
  // and fails.
  error_ = fileSystem().unlink(path);
  if (error_ == ENOENT) error_ = 0;
  if (error_ == 0) error_ = fileSystem().open(path, OpenMode::CreateNew, handle_);
  if (error_ != 0) {
    handle_ = -1;
    return error_;
  }
  error_ = fileSystem().setPermissions(handle_, permissions);
  return error_;
}

void OutputFile::cutBack() {
  if (!append_ || handle_ < 0) return;
  // Best effort: the write's own error is what the caller is told.
  if (fileSystem().truncate(handle_, lengthAtOpen_) == 0) fileSystem().syncData(handle_);
}

int OutputFile::write(std::string_view text) {
  if (error_ != 0) return error_;
  if (handle_ < 0) return error_ = EBADF;
  error_ = writeAll(handle_, text);
  if (error_ != 0) cutBack();
  return error_;
}

int OutputFile::writeLine(std::string_view text) {
  std::string line(text);
  line += "\r\n";
  return write(line);
}

int OutputFile::syncAndClose() {
  if (handle_ < 0) return error_ != 0 ? error_ : EBADF;
  if (error_ == 0) {
    error_ = fileSystem().syncData(handle_);
    if (error_ != 0) cutBack();
  }
  int closeError = fileSystem().close(handle_);
  if (error_ == 0) error_ = closeError;
  handle_ = -1;
  if (error_ == 0 && !createdPath_.empty()) error_ = syncFolderOf(createdPath_);
  return error_;
}

std::string temporaryNameFor(const std::string& path) { return path + ".tmp"; }

int findRewriteTarget(const std::string& path, RewriteTarget& target) {
  std::string current = resolveName(path);
  for (int links = 0; links <= 40; ++links) {
    PathInfo info;
    int error = fileSystem().inspectName(current, info);
    bool throughLink = links > 0;
    if (error == ENOENT && !throughLink) {
      target = {current, 0644};  // a new file
      return 0;
    }
    if (error != 0) return throughLink ? ELOOP : error;
    switch (info.kind) {
      case PathKind::File:
        if (throughLink && !info.ownedByUser) return ELOOP;
        target = {current, info.permissions};
        return 0;
      case PathKind::Link: {
        std::string text;
        if (int readError = fileSystem().readLink(current, text)) return readError;
        current = linkTargetPath(current, text);
        break;
      }
      case PathKind::Folder:
        return throughLink ? ELOOP : EISDIR;
      case PathKind::Other:
        return throughLink ? ELOOP : EINVAL;
    }
  }
  return ELOOP;
}

int replaceFile(const std::string& path, std::string_view content) {
  RewriteTarget target;
  if (int error = findRewriteTarget(path, target)) return error;
  return writeAndRename(temporaryNameFor(target.path), target.path, content, target.permissions);
}

bool fileExists(const std::string& path) {
  PathKind kind = PathKind::File;
  return fileSystem().stat(resolveName(path), kind) == 0;
}

bool isPlainFile(const std::string& path) {
  PathKind kind = PathKind::File;
  return fileSystem().stat(resolveName(path), kind) == 0 && kind == PathKind::File;
}

int makeOwnerWritable(const std::string& path) {
  return fileSystem().makeOwnerWritable(resolveName(path));
}

int removeFile(const std::string& path) { return fileSystem().unlink(resolveName(path)); }

int renameFile(const std::string& from, const std::string& to) {
  return fileSystem().rename(from, to);
}

int linkOrCopy(const std::string& fromName, const std::string& toName) {
  const std::string from = resolveName(fromName);
  const std::string to = resolveName(toName);
  PathKind kind = PathKind::File;
  if (int error = fileSystem().stat(from, kind)) return error;
  if (kind == PathKind::Folder) return EISDIR;
  if (kind != PathKind::File) return EINVAL;
  std::string temporary = temporaryNameFor(to);
  fileSystem().unlink(temporary);  // one a power cut left, or a planted link
  int error = fileSystem().link(from, temporary);
  if (error == EPERM || error == EXDEV || error == EMLINK || error == ENOTSUP) {
    std::string content;
    if (int readError = readWholeFile(from, content, std::string::npos)) return readError;
    unsigned permissions = 0644;
    PathInfo info;
    if (fileSystem().inspectName(from, info) == 0 && info.kind == PathKind::File)
      permissions = info.permissions;
    // `to` itself is replaced: a link under its name is not followed.
    return writeAndRename(temporary, to, content, permissions);
  }
  if (error == 0) error = fileSystem().rename(temporary, to);
  // Left only when the rename failed or `to` already named the same file.
  fileSystem().unlink(temporary);
  return error;
}

int syncFolderOf(const std::string& path) { return fileSystem().syncFolder(folderOf(path)); }

}  // namespace kori::platform
