// SPDX-License-Identifier: GPL-3.0-or-later
// The lock that keeps a second program out of a contest folder.
#pragma once

#include <string>

namespace kori::platform {

// Opens (creating it when missing) the regular file at path, never through a
// symbolic link, and takes an exclusive flock on it without waiting. The
// descriptor stays open for the rest of the process and is not inherited by
// programs it starts, so the lock lasts exactly as long as the process; the
// file is never removed (removing it would let a third program lock a new
// file while the first still runs). Returns 0, EWOULDBLOCK when another open
// file holds the lock, or the error number of the open.
int holdFolderLock(const std::string& path);

// The working folder's absolute path; "." when it cannot be told.
std::string workingFolderPath();

}  // namespace kori::platform
