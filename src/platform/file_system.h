// SPDX-License-Identifier: GPL-3.0-or-later
// The file operations that platform/files.h builds its helpers on, one call
// each, with the operating system's error numbers (errno) as results: 0 is
// success. Abstract so that tests replace it with an in-memory file system
// that can lose what was not synced (platform/fake/fake_file_system.h); the
// Linux implementation lives in platform/linux/files/.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kori::platform {

// Other is anything that is no plain file, folder or link: a FIFO, a device,
// a socket. Link shows only where a call does not follow links.
enum class PathKind { File, Folder, Link, Other };

// What an Other is, for a message that says so.
enum class OtherKind { Fifo, Device, Socket, Unknown };

// Two names of one file have the same identity (device and inode).
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct PathInfo {
  PathKind kind = PathKind::File;
  OtherKind other = OtherKind::Unknown;  // set when kind is Other
  std::uint64_t size = 0;
  unsigned permissions = 0644;  // the mode's bits 07777
  bool ownedByUser = true;      // by the user the program runs as
  FileIdentity identity;
};

class FileSystem {
 public:
  enum class OpenMode {
    Read,
    CreateTruncate,  // created with mode 0644 when missing, else cut to zero length
    Append,          // created with mode 0644 when missing; every write goes to the end
    // Created with mode 0644 and never through a link: EEXIST when the name
    // is taken, by a link too (O_CREAT | O_EXCL | O_NOFOLLOW).
    CreateNew,
  };

  virtual ~FileSystem() = default;

  // Opens path; a folder opens for reading only. Sets handle on success.
  // Read never waits: a FIFO without a writer opens at once.
  virtual int open(const std::string& path, OpenMode mode, int& handle) = 0;
  // Reads up to size bytes into buffer; count 0 means the end of the file.
  virtual int read(int handle, char* buffer, std::size_t size, std::size_t& count) = 0;
  // Writes the front of text; written may fall short of its size.
  virtual int write(int handle, std::string_view text, std::size_t& written) = 0;
  // fdatasync: the file's bytes survive a power cut, its name not yet.
  virtual int syncData(int handle) = 0;
  // The handle is gone even when an error is returned.
  virtual int close(int handle) = 0;
  // Puts from in place of to at once; an existing to is replaced.
  virtual int rename(const std::string& from, const std::string& to) = 0;
  // A second name for the file at from, a link at from followed; EEXIST
  // when to exists.
  virtual int link(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  // Adds owner write permission to the mode of a plain file; a link is never
  // followed (ELOOP), anything else but a plain file is left alone (EINVAL).
  virtual int makeOwnerWritable(const std::string& path) = 0;
  // What path names, through links (stat); ENOENT when nothing.
  virtual int inspectTarget(const std::string& path, PathInfo& info) = 0;
  // The kind alone of what inspectTarget finds.
  int stat(const std::string& path, PathKind& kind) {
    PathInfo info;
    if (int error = inspectTarget(path, info)) return error;
    kind = info.kind;
    return 0;
  }
  // What path names itself: a link is Link (lstat).
  virtual int inspectName(const std::string& path, PathInfo& info) = 0;
  // What an open handle is (fstat).
  virtual int inspect(int handle, PathInfo& info) = 0;
  // The text of the link at path; EINVAL when path is no link.
  virtual int readLink(const std::string& path, std::string& target) = 0;
  // The names in folder, "." and ".." left out, in no promised order.
  virtual int listFolder(const std::string& folder, std::vector<std::string>& names) = 0;
  // Sets the mode bits of an open file (fchmod).
  virtual int setPermissions(int handle, unsigned permissions) = 0;
  // Cuts an open file to length bytes (ftruncate).
  virtual int truncate(int handle, std::uint64_t length) = 0;
  // fsync of a folder: its names as they are now survive a power cut.
  virtual int syncFolder(const std::string& folder) = 0;
};

// The file system that files.h uses: the Linux one unless a test installed
// another. Installing nullptr brings the Linux one back.
FileSystem& fileSystem();
void installFileSystem(FileSystem* fileSystem);

}  // namespace kori::platform
