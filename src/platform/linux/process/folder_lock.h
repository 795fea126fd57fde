// SPDX-License-Identifier: GPL-3.0-or-later
// The lock that keeps a second program out of a contest folder.
#pragma once

#include <string>

namespace kori::platform {

// Takes an exclusive flock, without waiting, on the folder that holds path
// (a descriptor of the folder itself, which no removal or rename of a file
// inside can take away); where that file system locks no folder (EBADF,
// ENOLCK, EOPNOTSUPP), on the regular file at path instead, created when
// missing and never opened through a link. The descriptor stays open for the
// rest of the process and is not inherited by programs it starts, so the lock
// lasts exactly as long as the process. Returns 0, EWOULDBLOCK when another
// program holds the lock, ELOOP when path is a symbolic link (refused
// whichever is locked), or the error number of the open.
int holdFolderLock(const std::string& path);

// The lock file alone, as holdFolderLock takes it where the folder cannot be
// locked: EINVAL for what is no regular file (a FIFO, a device), without
// waiting on it.
int holdLockFile(const std::string& path);

// The working folder's absolute path; "." when it cannot be told.
std::string workingFolderPath();

}  // namespace kori::platform
