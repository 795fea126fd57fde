// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/file_system.h"

#include "platform/linux/files/linux_file_system.h"

namespace kori::platform {
namespace {
FileSystem* installed = nullptr;
}

// The default is built into the core (CMakeLists.txt), so the export command has real files.
FileSystem& fileSystem() { return installed != nullptr ? *installed : linuxFileSystem(); }

void installFileSystem(FileSystem* fileSystem) { installed = fileSystem; }

}  // namespace kori::platform
