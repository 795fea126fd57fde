// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/file_copy.h"
#include "platform/file_system.h"
#include "platform/files.h"

namespace kori::app {

namespace {

constexpr const char* kName = "zt-kori";

constexpr const char* kUsage =
    "Usage: zt-kori [--init | --help | --version]\n"
    "Started without arguments in a contest's working folder, zt-kori runs the\n"
    "contest screen on the terminal and keys CW on the ports of Ports.lst.\n"
    "\n"
    "  --init     copy the shipped data files (DXCC.lst, Texts.lst) that the\n"
    "             working folder lacks into it; never replaces a file\n"
    "  --help     show this text\n"
    "  --version  show the version\n";

constexpr int kFailed = 1;
constexpr int kUsageError = 2;

bool isFolder(const std::string& path) {
  platform::PathKind kind = platform::PathKind::File;
  return !path.empty() && platform::fileSystem().stat(path, kind) == 0 &&
         kind == platform::PathKind::Folder;
}

// The folder of the running program, from the kernel's link to it.
std::string programFolder() {
  std::string program;
  if (platform::fileSystem().readLink("/proc/self/exe", program) != 0) return {};
  std::size_t slash = program.rfind('/');
  return slash == std::string::npos ? std::string() : program.substr(0, slash);
}

int runInit() {
  std::string dataFolder = findDataFolder();
  if (const char* chosen = std::getenv("ZT_KORI_DATA"); dataFolder.empty() && chosen && *chosen) {
    std::fprintf(stderr, "%s: ZT_KORI_DATA names no folder: %s\n", kName, chosen);
    return kFailed;
  }
  if (dataFolder.empty()) {
    std::fprintf(stderr,
                 "%s: no shipped data files found (looked in $ZT_KORI_DATA, share/zt-kori "
                 "beside the program, %s)\n",
                 kName, ZT_KORI_INSTALLED_DATA);
    return kFailed;
  }
  InitResult result = copyMissingDataFiles(dataFolder, ".");
  for (const std::string& name : result.copied) std::printf("%s: copied %s\n", kName, name.c_str());
  for (const std::string& name : result.kept) {
    std::printf("%s: kept %s (the working folder has one)\n", kName, name.c_str());
  }
  for (const std::string& failure : result.failed) {
    std::fprintf(stderr, "%s: cannot copy %s\n", kName, failure.c_str());
  }
  if (result.copied.empty() && result.kept.empty() && result.failed.empty()) {
    std::fprintf(stderr, "%s: %s holds no data files\n", kName, dataFolder.c_str());
    return kFailed;
  }
  return result.failed.empty() ? 0 : kFailed;
}

}  // namespace

std::string findDataFolder() {
  if (const char* chosen = std::getenv("ZT_KORI_DATA"); chosen != nullptr && *chosen != '\0') {
    return isFolder(chosen) ? chosen : std::string();
  }
  std::string beside = programFolder();
  if (!beside.empty()) beside += "/../share/zt-kori";
  for (const std::string& candidate :
       {beside, std::string(ZT_KORI_INSTALLED_DATA), std::string(ZT_KORI_SOURCE_DATA)}) {
    if (isFolder(candidate)) return candidate;
  }
  return {};
}

InitResult copyMissingDataFiles(const std::string& dataFolder, const std::string& workingFolder) {
  InitResult result;
  std::vector<std::string> names;
  if (int error = platform::fileSystem().listFolder(dataFolder, names)) {
    result.failed.push_back(dataFolder + ": " + std::strerror(error));
    return result;
  }
  std::sort(names.begin(), names.end());
  for (const std::string& name : names) {
    std::string from = dataFolder + "/" + name;
    if (!platform::isPlainFile(from)) continue;
    int error = platform::copyToNewFile(from, workingFolder + "/" + name);
    if (error == 0) {
      result.copied.push_back(name);
    } else if (error == EEXIST) {
      result.kept.push_back(name);
    } else {
      result.failed.push_back(name + ": " + std::strerror(error));
    }
  }
  return result;
}

int runCommand(int argc, char** argv) {
  std::string_view argument = argc == 2 ? argv[1] : "";
  if (argument == "--help") {
    std::printf("%s", kUsage);
    return 0;
  }
  if (argument == "--version") {
    std::printf("%s %s\n", kName, ZT_KORI_VERSION);
    return 0;
  }
  if (argument == "--init") return runInit();
  if (argc == 2) {
    std::fprintf(stderr, "%s: unknown argument %s\n", kName, argv[1]);
  } else {
    std::fprintf(stderr, "%s: give one argument at most\n", kName);
  }
  std::fprintf(stderr, "%s", kUsage);
  return kUsageError;
}

}  // namespace kori::app
