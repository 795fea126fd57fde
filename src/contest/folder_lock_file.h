// SPDX-License-Identifier: GPL-3.0-or-later
// The lock file of a contest folder: a program that runs there holds it, so a
// second one started in the same folder is refused before it writes.
#pragma once

namespace kori::contest {

inline constexpr const char* kFolderLockFileName = "ZT_KORI.lock";

}  // namespace kori::contest
