// The file operations that platform/files.h builds its helpers on, one call
// each, with the operating system's error numbers (errno) as results: 0 is
// success. Abstract so that tests replace it with an in-memory file system
// that can lose what was not synced (platform/fake/fake_file_system.h); the
// Linux implementation lives in platform/linux/.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kori::platform {

enum class PathKind { File, Folder };

class FileSystem {
 public:
  enum class OpenMode {
    Read,
    CreateTruncate,  // created with mode 0644 when missing, else cut to zero length
    Append,          // created with mode 0644 when missing; every write goes to the end
  };

  virtual ~FileSystem() = default;

  // Opens path; a folder opens for reading only. Sets handle on success.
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
  // A second name for the file at from; EEXIST when to exists.
  virtual int link(const std::string& from, const std::string& to) = 0;
  virtual int unlink(const std::string& path) = 0;
  // Adds owner write permission to the file's mode.
  virtual int makeOwnerWritable(const std::string& path) = 0;
  // What path names, through links; ENOENT when nothing.
  virtual int stat(const std::string& path, PathKind& kind) = 0;
  // fsync of a folder: its names as they are now survive a power cut.
  virtual int syncFolder(const std::string& folder) = 0;
};

// The file system that files.h uses: the Linux one unless a test installed
// another. Installing nullptr brings the Linux one back.
FileSystem& fileSystem();
void installFileSystem(FileSystem* fileSystem);

}  // namespace kori::platform
