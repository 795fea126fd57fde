// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/console_devices.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>

namespace kori::platform {

namespace {

void addCharacterDevice(const struct stat& info, std::vector<std::uint64_t>& numbers) {
  if (S_ISCHR(info.st_mode)) numbers.push_back(info.st_rdev);
}

void addDeviceAt(const std::string& path, std::vector<std::uint64_t>& numbers) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) addCharacterDevice(info, numbers);
}

std::string readSmallFile(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return {};
  char buffer[512];
  ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
}

}  // namespace

std::vector<std::string> parseConsoleActive(std::string_view text) {
  std::vector<std::string> names;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n')) ++i;
    std::size_t start = i;
    while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\n') ++i;
    std::string_view name = text.substr(start, i - start);
    // A name is looked up under /dev, so it must not climb out of it.
    if (!name.empty() && name.find('/') == std::string_view::npos && name != "." && name != "..")
      names.emplace_back(name);
  }
  return names;
}

std::vector<std::uint64_t> consoleDeviceNumbers() {
  std::vector<std::uint64_t> numbers = {makedev(5, 1), makedev(5, 0)};
  for (const std::string& name : parseConsoleActive(readSmallFile("/sys/class/tty/console/active")))
    addDeviceAt("/dev/" + name, numbers);
  addDeviceAt("/dev/console", numbers);
  addDeviceAt("/dev/tty", numbers);
  for (int fd = 0; fd <= 2; ++fd) {
    struct stat info {};
    if (::fstat(fd, &info) == 0) addCharacterDevice(info, numbers);
  }
  return numbers;
}

bool isConsoleDevice(std::uint64_t deviceNumber, const std::vector<std::uint64_t>& consoles) {
  return std::find(consoles.begin(), consoles.end(), deviceNumber) != consoles.end();
}

}  // namespace kori::platform
