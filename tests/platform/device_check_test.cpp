// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/device_check.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <sys/sysmacros.h>

#include "platform/linux/key_lines/console_devices.h"

namespace kori::platform {
namespace {

DeviceFacts usableSerialPort() {
  DeviceFacts facts;
  facts.characterDevice = true;
  facts.deviceClass = "tty";
  facts.group = "dialout";
  return facts;
}

struct ProblemCase {
  const char* name;
  DeviceFacts facts;
  PortType type;
  const char* problem;  // "" = usable
};

class DeviceProblemTest : public ::testing::TestWithParam<ProblemCase> {};

TEST_P(DeviceProblemTest, SaysWhyTheDeviceIsNotAvailable) {
  EXPECT_EQ(deviceProblem(GetParam().facts, GetParam().type), GetParam().problem);
}

DeviceFacts with(DeviceFacts facts, void (*change)(DeviceFacts&)) {
  change(facts);
  return facts;
}

const ProblemCase kProblemCases[] = {
    {"UsableSerial", usableSerialPort(), PortType::Serial, ""},
    {"Missing", with(usableSerialPort(), [](DeviceFacts& f) { f.statError = ENOENT; }),
     PortType::Serial, "missing"},
    {"MissingFolder", with(usableSerialPort(), [](DeviceFacts& f) { f.statError = ENOTDIR; }),
     PortType::Serial, "missing"},
    {"NoPermissionNamesTheDevicesGroup",
     with(usableSerialPort(), [](DeviceFacts& f) { f.accessError = EACCES; }), PortType::Serial,
     "no permission (join group dialout)"},
    {"GroupOfTheFileWins",
     with(usableSerialPort(),
          [](DeviceFacts& f) {
            f.accessError = EACCES;
            f.group = "uucp";
          }),
     PortType::Serial, "no permission (join group uucp)"},
    {"RootGroupGivesTheUsualOne",
     with(usableSerialPort(),
          [](DeviceFacts& f) {
            f.accessError = EACCES;
            f.group = "root";
            f.deviceClass = "ppdev";
          }),
     PortType::Parallel, "no permission (join group lp)"},
    {"FolderNotSearchable", with(usableSerialPort(), [](DeviceFacts& f) { f.statError = EACCES; }),
     PortType::Serial, "no permission (join group dialout)"},
    {"PlainFile", with(usableSerialPort(), [](DeviceFacts& f) { f.characterDevice = false; }),
     PortType::Serial, "not a character device"},
    {"Console", with(usableSerialPort(), [](DeviceFacts& f) { f.console = true; }),
     PortType::Serial, "a console, never a key line"},
    {"ConsoleBeforePermission",
     with(usableSerialPort(),
          [](DeviceFacts& f) {
            f.console = true;
            f.accessError = EACCES;
          }),
     PortType::Serial, "a console, never a key line"},
    {"ParallelPortAsCom", with(usableSerialPort(), [](DeviceFacts& f) { f.deviceClass = "ppdev"; }),
     PortType::Serial, "not a serial port"},
    {"TtyAsLpt", usableSerialPort(), PortType::Parallel, "not a parallel port (ppdev)"},
    {"ClassUnknownIsNotRefused",
     with(usableSerialPort(), [](DeviceFacts& f) { f.deviceClass.clear(); }), PortType::Parallel,
     ""},
    {"ReadOnlyFileSystem", with(usableSerialPort(), [](DeviceFacts& f) { f.accessError = EROFS; }),
     PortType::Serial, "cannot be used: Read-only file system"},
};

INSTANTIATE_TEST_SUITE_P(Facts, DeviceProblemTest, ::testing::ValuesIn(kProblemCases),
                         [](const auto& info) { return info.param.name; });

TEST(DeviceCheckTest, OpenFailuresReadAsTheDialogSaysThem) {
  EXPECT_EQ(openProblem(ENOENT, PortType::Serial), "missing");
  EXPECT_EQ(openProblem(ENXIO, PortType::Serial), "missing");
  EXPECT_EQ(openProblem(EACCES, PortType::Parallel), "no permission (join group lp)");
  EXPECT_EQ(openProblem(EBUSY, PortType::Parallel), "busy (the lp printer module may hold it)");
  EXPECT_EQ(openProblem(ENOTTY, PortType::Serial), "not a serial port");
}

TEST(DeviceCheckTest, ExaminesAPlainFileWithoutTakingItForADevice) {
  DeviceFacts facts = examineDevice(ZT_SOURCE_DIR "/CMakeLists.txt", {});
  EXPECT_EQ(facts.statError, 0);
  EXPECT_FALSE(facts.characterDevice);
  EXPECT_EQ(examineDevice("/nonexistent/zt-kori/ttyUSB0", {}).statError, ENOENT);
}

TEST(ConsoleDevicesTest, ReadsTheNamesOfTheActiveConsoles) {
  using Names = std::vector<std::string>;
  EXPECT_EQ(parseConsoleActive("ttyS0\n"), Names{"ttyS0"});
  EXPECT_EQ(parseConsoleActive("tty0 ttyS0 ttyUSB0\n"), (Names{"tty0", "ttyS0", "ttyUSB0"}));
  EXPECT_EQ(parseConsoleActive(""), Names{});
  // Never a path outside /dev.
  EXPECT_EQ(parseConsoleActive("../sda .. ttyS1"), Names{"ttyS1"});
}

TEST(ConsoleDevicesTest, AlwaysCountsTheConsoleAndTheControllingTerminal) {
  std::vector<std::uint64_t> consoles = consoleDeviceNumbers();
  EXPECT_TRUE(isConsoleDevice(makedev(5, 1), consoles));
  EXPECT_TRUE(isConsoleDevice(makedev(5, 0), consoles));
  EXPECT_FALSE(isConsoleDevice(makedev(188, 99), consoles));
}

}  // namespace
}  // namespace kori::platform
