// SPDX-License-Identifier: GPL-3.0-or-later
#include "fuzz_support.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <vector>

#include "platform/platform.h"
#include "support/program_fixture.h"

namespace kori::fuzz {

std::vector<std::string_view> readerLines(std::string_view text) {
  while (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find_first_of("\r\n");
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    std::size_t next = end + 1;
    if (text[end] == '\r' && next < text.size() && text[next] == '\n') ++next;
    text.remove_prefix(next);
  }
  return lines;
}
namespace {

namespace fs = std::filesystem;

std::optional<platform::FakePlatform> fakePlatform;
// The most one read() hands over; see startProgramRun.
std::size_t readLimit = SIZE_MAX;

fs::path makeWorkFolder() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern =
      std::string(base != nullptr && *base != 0 ? base : "/tmp") + "/zt-kori-fuzz-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return pattern;
}

void removeWorkFolder();

const fs::path& workFolder() {
  static const fs::path folder = makeWorkFolder();
  // Registered after the path exists, so it runs before the path goes.
  static const bool removedAtExit = std::atexit(removeWorkFolder) == 0;
  static_cast<void>(removedAtExit);
  return folder;
}

void removeWorkFolder() {
  std::error_code ignored;
  fs::current_path(fs::temp_directory_path(ignored), ignored);
  fs::remove_all(workFolder(), ignored);
}

// libFuzzer writes corpus entries and crashes relative to the working
// folder, which the targets change: every path it is given, and the crash
// prefix it would take from ".", is made absolute before it starts.
std::vector<std::string> absoluteArguments(int argc, char** argv) {
  const std::string here = fs::current_path().string() + "/";
  const std::string pathFlags[] = {"-artifact_prefix=", "-exact_artifact_path=", "-dict=",
                                   "-features_dir=", "-merge_control_file="};
  std::vector<std::string> arguments = {argv[0]};
  bool hasPrefix = false;
  for (int i = 1; i < argc; ++i) {
    std::string argument = argv[i];
    if (argument.empty()) {
      // nothing to make absolute
    } else if (argument[0] != '-') {
      if (argument[0] != '/') argument = here + argument;
    } else {
      for (const std::string& flag : pathFlags) {
        if (argument.rfind(flag, 0) != 0) continue;
        hasPrefix = hasPrefix || flag == "-artifact_prefix=";
        if (argument.size() > flag.size() && argument[flag.size()] != '/')
          argument = flag + here + argument.substr(flag.size());
      }
    }
    arguments.push_back(argument);
  }
  if (!hasPrefix) arguments.push_back("-artifact_prefix=" + here);
  return arguments;
}

}  // namespace

void fail(const char* condition, const char* file, int line) {
  std::fprintf(stderr, "\nbroken invariant: %s\n  at %s:%d\n", condition, file, line);
  std::abort();
}

platform::FakePlatform& startProgramRun(std::size_t inputSize) {
  // Two inputs in three are read in short pieces, 1 to 61 bytes as the size
  // gives, as a pipe or a signal may cut a read: readers must join them.
  readLimit = inputSize % 3 == 0 ? SIZE_MAX : 1 + inputSize % 61;
  const fs::path& folder = workFolder();
  fs::current_path(folder);
  // What an earlier input left behind must not reach this one.
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    fs::remove_all(entry.path());
  testing::resetAllState();
  fakePlatform.emplace();
  platform::install(&*fakePlatform);
  return *fakePlatform;
}

void writeFile(const std::string& name, std::string_view content) {
  std::ofstream file(name, std::ios::binary | std::ios::trunc);
  file.write(content.data(), static_cast<std::streamsize>(content.size()));
  FUZZ_CHECK(file.good());
}

std::string readFile(const std::string& name) {
  std::ifstream file(name, std::ios::binary);
  FUZZ_CHECK(file.good());
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

bool fileExists(const std::string& name) { return fs::exists(name); }

std::string dataPath(const std::string& name) {
  return std::string(ZT_SOURCE_DIR) + "/data/" + name;
}

std::vector<std::string> splitCrLf(std::string_view text) {
  std::vector<std::string> lines;
  for (;;) {
    std::size_t end = text.find("\r\n");
    if (end == std::string_view::npos) break;
    lines.emplace_back(text.substr(0, end));
    text.remove_prefix(end + 2);
  }
  lines.emplace_back(text);
  return lines;
}

}  // namespace kori::fuzz

// Syncs to disk are what the crash tests prove; here they would only make
// every run wait for the disk, so they succeed at once.
extern "C" int fsync(int) { return 0; }
extern "C" int fdatasync(int) { return 0; }

extern "C" ssize_t read(int fd, void* buffer, std::size_t count) {
  return ::syscall(SYS_read, fd, buffer, std::min(count, kori::fuzz::readLimit));
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  // Kept for the whole run: libFuzzer reads the arguments from here.
  static std::vector<std::string> arguments = kori::fuzz::absoluteArguments(*argc, *argv);
  static std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  *argc = static_cast<int>(arguments.size());
  *argv = pointers.data();
  return 0;
}
