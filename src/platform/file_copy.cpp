// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_copy.h"

#include <cerrno>
#include <string_view>

#include "platform/file_system.h"
#include "platform/files.h"

namespace kori::platform {

namespace {

int writeAll(int handle, std::string_view text) {
  while (!text.empty()) {
    std::size_t written = 0;
    if (int error = fileSystem().write(handle, text, written)) return error;
    if (written == 0) return EIO;
    text.remove_prefix(written);
  }
  return 0;
}

}  // namespace

int copyToNewFile(const std::string& from, const std::string& to) {
  // Anything under the name, a link or a folder too, is the operator's; the
  // exclusive create below still catches one made meanwhile.
  PathInfo info;
  if (fileSystem().inspectName(to, info) != ENOENT || resolveName(to) != to) return EEXIST;
  std::string content;
  if (int error = readWholeFile(from, content)) return error;
  int handle = -1;
  if (int error = fileSystem().open(to, FileSystem::OpenMode::CreateNew, handle)) return error;
  int error = writeAll(handle, content);
  if (error == 0) error = fileSystem().syncData(handle);
  int closeError = fileSystem().close(handle);
  if (error == 0) error = closeError;
  if (error == 0) error = syncFolderOf(to);
  if (error != 0) fileSystem().unlink(to);
  return error;
}

}  // namespace kori::platform
