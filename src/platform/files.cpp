// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/file_system.h"

namespace kori::platform {
namespace {

using OpenMode = FileSystem::OpenMode;

// The folder part of path with its slash, "" for a bare name.
std::string folderPrefixOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameButForCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return lowerCase(x) == lowerCase(y);
         });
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

// The words for what a name is: "a FIFO", "a folder".
std::string kindWords(const PathInfo& info) {
  switch (info.kind) {
    case PathKind::File:
      return "a plain file";
    case PathKind::Folder:
      return "a folder";
    case PathKind::Link:
      return "a link";
    case PathKind::Other:
      break;
  }
  switch (info.other) {
    case OtherKind::Fifo:
      return "a FIFO";
    case OtherKind::Device:
      return "a device";
    case OtherKind::Socket:
      return "a socket";
    case OtherKind::Unknown:
      break;
  }
  return "no plain file";
}

// A plain file's problem when error came from it.
std::string plainFileProblem(const std::string& name, int error, FileUse use,
                             const PathInfo* info) {
  if (error == EFBIG) {
    std::string problem = name + " is too large to be read";
    if (info != nullptr) problem += " (" + std::to_string(info->size >> 20) + " MiB)";
    return problem;
  }
  std::string problem = (use == FileUse::Read ? "cannot read " : "cannot write ") + name + ": " +
                        std::strerror(error);
  if ((error == EACCES || error == EPERM) && info != nullptr && !info->ownedByUser)
    problem += ", it belongs to another user";
  return problem;
}

std::string linkProblem(const std::string& name, const std::string& text, int targetError,
                        const PathInfo& target, int error, FileUse use) {
  const std::string link = name + " is a link to " + text;
  if (targetError == ENOENT) return link + ", which does not exist";
  if (targetError != 0) return plainFileProblem(link, targetError, use, nullptr);
  if (target.kind != PathKind::File) return link + ", " + kindWords(target) + ", not a plain file";
  if (use == FileUse::Write && !target.ownedByUser)
    return link + ", a file of another user: not written";
  return plainFileProblem(name + " (a link to " + text + ")", error, use, &target);
}

// A contest file of folder, other than the name `except`, that is the file
// with this identity; empty when there is none.
std::string contestFileThatIs(const std::string& folder, std::string_view except,
                              const FileIdentity& identity) {
  std::vector<std::string> names;
  if (fileSystem().listFolder(folder, names) != 0) return {};
  const std::string prefix = folder == "." ? std::string() : folder + "/";
  for (const std::string& name : names) {
    if (name == except || !isContestFileName(name)) continue;
    PathInfo info;
    if (fileSystem().inspectTarget(prefix + name, info) == 0 && info.identity == identity)
      return name;
  }
  return {};
}

// Where a rewrite of name goes, or why it may not: a link is followed only to
// a plain file of the user's own that no other file of the contest is, so
// that one of the program's files is never written over another.
struct WriteThroughLink {
  int error = 0;
  RewriteTarget target;
  std::string problem;  // the words of a refused link
};

WriteThroughLink examineRewrite(const std::string& name) {
  WriteThroughLink verdict;
  std::string current = name;
  std::string firstText;  // what the link at name says
  for (int links = 0; links <= 40; ++links) {
    PathInfo info;
    int error = fileSystem().inspectName(current, info);
    const bool throughLink = links > 0;
    if (error == ENOENT && !throughLink) {
      verdict.target = {current, 0644};  // a new file
      return verdict;
    }
    if (error != 0 && !throughLink) {
      verdict.error = error;
      return verdict;
    }
    // Another user's file is replaced by a rewrite under its own name, never
    // written through a link.
    if (error != 0 || info.kind == PathKind::Folder || info.kind == PathKind::Other ||
        (throughLink && info.kind == PathKind::File && !info.ownedByUser)) {
      verdict.error = throughLink ? ELOOP : info.kind == PathKind::Folder ? EISDIR : EINVAL;
      if (throughLink) {
        verdict.problem = linkProblem(name, firstText, error, info, verdict.error, FileUse::Write);
      }
      return verdict;
    }
    if (info.kind == PathKind::File) {
      if (throughLink) {
        const std::string folder = folderOf(name);
        const std::string own = name.substr(folderPrefixOf(name).size());
        const std::string other = contestFileThatIs(folder, own, info.identity);
        if (!other.empty()) {
          const bool leadsToOther = folderOf(current) == folder &&
                                    current.substr(folderPrefixOf(current).size()) == other;
          verdict.error = ELOOP;
          verdict.problem = name + " is a link to " +
                            (leadsToOther ? other : firstText + ", the same file as " + other) +
                            ", another file of this contest: not written";
          return verdict;
        }
      }
      verdict.target = {current, info.permissions};
      return verdict;
    }
    std::string text;
    if (int readError = fileSystem().readLink(current, text)) {
      verdict.error = readError;
      return verdict;
    }
    if (!throughLink) firstText = text;
    current = linkTargetPath(current, text);
  }
  verdict.error = ELOOP;
  verdict.problem = name + " is a link in a loop of links";
  return verdict;
}

// The name itself as a rewrite's target: a link there is replaced, not
// followed; anything but a plain file, a link or nothing is refused.
int findNameItself(const std::string& path, RewriteTarget& target) {
  const std::string name = resolveName(path);
  PathInfo info;
  int error = fileSystem().inspectName(name, info);
  if (error == ENOENT) {
    target = {name, 0644};
    return 0;
  }
  if (error != 0) return error;
  if (info.kind == PathKind::Folder) return EISDIR;
  if (info.kind == PathKind::Other) return EINVAL;
  target = {name, info.kind == PathKind::File ? info.permissions : 0644u};
  return 0;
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
  path_ = name;
  handle_ = -1;
  // A link under the name is followed only where a rewrite would follow it.
  PathInfo info;
  const int nameError = fileSystem().inspectName(name, info);
  if (nameError == 0 && info.kind == PathKind::Link) {
    if (int error = examineRewrite(name).error) return error_ = error;
  }
  // A link that passed leads to a plain file: only a missing name is created.
  if (!truncate && nameError != 0) createdPath_ = name;
  error_ = fileSystem().open(name, truncate ? OpenMode::CreateTruncate : OpenMode::Append, handle_);
  if (error_ != 0) {
    handle_ = -1;
    return error_;
  }
  // What opened is looked at: a FIFO or a device under the name is no file
  // to write lines to.
  PathInfo opened;
  const bool inspected = fileSystem().inspect(handle_, opened) == 0;
  if (inspected && opened.kind != PathKind::File) {
    fileSystem().close(handle_);
    handle_ = -1;
    return error_ = EINVAL;
  }
  if (append_ && inspected) lengthAtOpen_ = opened.size;
  return 0;
}

int OutputFile::create(const std::string& path, unsigned permissions) {
  append_ = false;
  createdPath_.clear();
  path_ = path;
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

bool isContestFileName(std::string_view path) {
  std::string name(path.substr(path.rfind('/') + 1));
  for (char& c : name) c = lowerCase(c);
  auto endsWith = [&name](std::string_view tail) {
    return name.size() >= tail.size() &&
           name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
  };
  for (std::string_view fixed : {"dxcc.lst", "texts.lst", "zt_kori.ini", "ports.lst", "master.scp",
                                 "station.lst", "zt_kori.lock"}) {
    if (name == fixed) return true;
  }
  for (std::string_view tail : {".log", ".bak", ".tmp", ".cbr", ".adi"}) {
    if (endsWith(tail)) return true;
  }
  // A dated backup: ".bak-" followed by the date and time in digits.
  std::size_t dated = name.rfind(".bak-");
  if (dated == std::string::npos) return false;
  std::string_view stamp = std::string_view(name).substr(dated + 5);
  return !stamp.empty() && stamp.find_first_not_of("0123456789-") == std::string_view::npos;
}

int findRewriteTarget(const std::string& path, RewriteTarget& target) {
  WriteThroughLink verdict = examineRewrite(resolveName(path));
  if (verdict.error == 0) target = verdict.target;
  return verdict.error;
}

int replaceFile(const std::string& path, std::string_view content, LinkAtName links) {
  RewriteTarget target;
  if (links == LinkAtName::Replace) {
    if (int error = findNameItself(path, target)) return error;
  } else if (int error = findRewriteTarget(path, target)) {
    return error;
  }
  return writeAndRename(temporaryNameFor(target.path), target.path, content, target.permissions);
}

std::string fileProblemText(const std::string& path, int error, FileUse use) {
  const std::string name = resolveName(path);
  PathInfo info;
  int inspectError = fileSystem().inspectName(name, info);
  if (inspectError == 0 && info.kind == PathKind::Link) {
    if (use == FileUse::Write) {
      WriteThroughLink verdict = examineRewrite(name);
      if (!verdict.problem.empty()) return verdict.problem;
    }
    std::string text;
    fileSystem().readLink(name, text);
    PathInfo target;
    int targetError = fileSystem().inspectTarget(name, target);
    if (targetError == ELOOP) return name + " is a link in a loop of links";
    return linkProblem(name, text, targetError, target, error, use);
  }
  if (inspectError == 0 && info.kind != PathKind::File)
    return name + " is " + kindWords(info) + ", not a plain file";
  return plainFileProblem(name, error, use, inspectError == 0 ? &info : nullptr);
}

bool fileExists(const std::string& path) {
  PathKind kind = PathKind::File;
  return fileSystem().stat(resolveName(path), kind) == 0;
}

bool isPlainFile(const std::string& path) {
  PathKind kind = PathKind::File;
  return fileSystem().stat(resolveName(path), kind) == 0 && kind == PathKind::File;
}

bool isPlainFileItself(const std::string& path) {
  PathInfo info;
  return fileSystem().inspectName(resolveName(path), info) == 0 && info.kind == PathKind::File;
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

std::string folderOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

int syncFolderOf(const std::string& path) { return fileSystem().syncFolder(folderOf(path)); }

}  // namespace kori::platform
