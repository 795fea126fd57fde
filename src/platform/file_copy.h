// SPDX-License-Identifier: GPL-3.0-or-later
// Copying a file to a name that is still free: what a new working folder is
// started with, so nothing the operator already has is ever replaced.
#pragma once

#include <string>

namespace kori::platform {

// Copies the plain file at from to a new file at to, created exclusively and
// never through a link, then syncs it and its folder. EEXIST when the name is
// taken, by a name that differs in case alone too (the program would read
// that one). A copy that fails half way is removed again.
int copyToNewFile(const std::string& from, const std::string& to);

}  // namespace kori::platform
