// SPDX-License-Identifier: GPL-3.0-or-later
// Files through their system calls, one call each (platform/file_system.h).
#pragma once

#include "platform/file_system.h"

namespace kori::platform {

class LinuxFileSystem : public FileSystem {
 public:
  int open(const std::string& path, OpenMode mode, int& handle) override;
  int read(int handle, char* buffer, std::size_t size, std::size_t& count) override;
  int write(int handle, std::string_view text, std::size_t& written) override;
  int syncData(int handle) override;
  int close(int handle) override;
  int rename(const std::string& from, const std::string& to) override;
  int link(const std::string& from, const std::string& to) override;
  int unlink(const std::string& path) override;
  int makeOwnerWritable(const std::string& path) override;
  int inspectTarget(const std::string& path, PathInfo& info) override;
  int inspectName(const std::string& path, PathInfo& info) override;
  int inspect(int handle, PathInfo& info) override;
  int readLink(const std::string& path, std::string& target) override;
  int listFolder(const std::string& folder, std::vector<std::string>& names) override;
  int setPermissions(int handle, unsigned permissions) override;
  int truncate(int handle, std::uint64_t length) override;
  int syncFolder(const std::string& folder) override;
};

// The one instance, the default of fileSystem().
LinuxFileSystem& linuxFileSystem();

}  // namespace kori::platform
