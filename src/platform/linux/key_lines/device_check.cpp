// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/device_check.h"

#include <grp.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/linux/key_lines/console_devices.h"

namespace kori::platform {

namespace {

// The class a character device belongs to, from the sysfs link
// /sys/dev/char/MAJOR:MINOR/subsystem -> .../class/tty.
std::string sysfsClassOf(std::uint64_t deviceNumber) {
  std::string link = "/sys/dev/char/" + std::to_string(major(deviceNumber)) + ":" +
                     std::to_string(minor(deviceNumber)) + "/subsystem";
  char target[PATH_MAX];
  ssize_t length = ::readlink(link.c_str(), target, sizeof target - 1);
  if (length <= 0) return {};
  std::string text(target, static_cast<std::size_t>(length));
  std::size_t slash = text.rfind('/');
  return slash == std::string::npos ? text : text.substr(slash + 1);
}

std::string groupName(gid_t gid) {
  char buffer[1024];
  struct group entry {};
  struct group* found = nullptr;
  if (::getgrgid_r(gid, &entry, buffer, sizeof buffer, &found) != 0 || found == nullptr) return {};
  return found->gr_name;
}

const char* expectedClass(PortType type) { return type == PortType::Serial ? "tty" : "ppdev"; }

// The group a user joins to reach such devices on most distributions.
const char* usualGroup(PortType type) { return type == PortType::Serial ? "dialout" : "lp"; }

std::string permissionProblem(const std::string& group, PortType type) {
  // Joining root is no advice; the usual group is.
  std::string join = group.empty() || group == "root" ? usualGroup(type) : group;
  return "no permission (join group " + join + ")";
}

std::string errorProblem(int error) {
  return std::string("cannot be used: ") + std::strerror(error);
}

}  // namespace

DeviceFacts examineDevice(const std::string& path, const std::vector<std::uint64_t>& consoles) {
  DeviceFacts facts;
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) {
    facts.statError = errno;
    return facts;
  }
  facts.characterDevice = S_ISCHR(info.st_mode);
  facts.deviceNumber = info.st_rdev;
  facts.group = groupName(info.st_gid);
  if (facts.characterDevice) {
    facts.console = isConsoleDevice(info.st_rdev, consoles);
    facts.deviceClass = sysfsClassOf(info.st_rdev);
  }
  if (::access(path.c_str(), R_OK | W_OK) != 0) facts.accessError = errno;
  return facts;
}

std::string deviceProblem(const DeviceFacts& facts, PortType type) {
  if (facts.statError == ENOENT || facts.statError == ENOTDIR) return "missing";
  if (facts.statError == EACCES) return permissionProblem({}, type);
  if (facts.statError != 0) return errorProblem(facts.statError);
  if (!facts.characterDevice) return "not a character device";
  if (facts.console) return "a console, never a key line";
  if (!facts.deviceClass.empty() && facts.deviceClass != expectedClass(type))
    return type == PortType::Serial ? "not a serial port" : "not a parallel port (ppdev)";
  if (facts.accessError == EACCES || facts.accessError == EPERM)
    return permissionProblem(facts.group, type);
  if (facts.accessError != 0) return errorProblem(facts.accessError);
  return {};
}

std::string openProblem(int error, PortType type) {
  switch (error) {
    case ENOENT:
    case ENODEV:
    case ENXIO:
      return "missing";
    case EACCES:
    case EPERM:
      return permissionProblem({}, type);
    case EBUSY:
      return type == PortType::Serial ? "busy (another program has it)"
                                      : "busy (the lp printer module may hold it)";
    case ENOTTY:
    case EINVAL:
      return type == PortType::Serial ? "not a serial port" : "not a parallel port (ppdev)";
  }
  return errorProblem(error);
}

}  // namespace kori::platform
