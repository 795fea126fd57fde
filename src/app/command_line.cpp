// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/licence.h"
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
  for (const KeptFile& file : result.kept) {
    if (file.present == file.shipped) {
      std::printf("%s: kept %s (the working folder has one)\n", kName, file.present.c_str());
    } else {
      std::printf("%s: kept %s (the working folder's, in place of the shipped %s)\n", kName,
                  file.present.c_str(), file.shipped.c_str());
    }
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

// The arguments split at the first "--": options before it, operands after.
struct Arguments {
  std::vector<std::string_view> options;
  std::vector<std::string_view> operands;
};

Arguments splitArguments(int argc, char** argv) {
  Arguments arguments;
  bool ended = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (!ended && argument == "--") {
      ended = true;
    } else {
      (ended ? arguments.operands : arguments.options).push_back(argument);
    }
  }
  return arguments;
}

int usageError(const std::string& complaint) {
  std::fprintf(stderr, "%s: %s\n%s", kName, complaint.c_str(), kUsage);
  return kUsageError;
}

}  // namespace

bool runsContestScreen(int argc, char** argv) {
  Arguments arguments = splitArguments(argc, argv);
  return arguments.options.empty() && arguments.operands.empty();
}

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
      // The folder's own name for it, which may differ in case.
      std::string present = platform::resolveName(workingFolder + "/" + name);
      result.kept.push_back({present.substr(present.rfind('/') + 1), name});
    } else {
      result.failed.push_back(name + ": " + std::strerror(error));
    }
  }
  return result;
}

int runCommand(int argc, char** argv) {
  Arguments arguments = splitArguments(argc, argv);
  if (!arguments.operands.empty()) {
    return usageError("takes no argument after --: " + std::string(arguments.operands.front()));
  }
  if (arguments.options.size() != 1) return usageError("give one argument at most");
  std::string_view argument = arguments.options.front();
  if (argument == "--help") {
    std::printf("%s", kUsage);
    return 0;
  }
  if (argument == "--version") {
    std::printf("%s %s\n%s", kName, ZT_KORI_VERSION, base::kLicenceText);
    return 0;
  }
  if (argument == "--init") return runInit();
  return usageError("unknown argument " + std::string(argument));
}

}  // namespace kori::app
