// SPDX-License-Identifier: GPL-3.0-or-later
// The serial and parallel key lines against a fake device: the key-line code
// runs in a helper program (key_line_probe) under a preload library that
// answers open/ioctl/stat for a test path and logs every call. No real
// device is ever opened.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/program_fixture.h"

extern char** environ;

namespace kori::platform {
namespace {

using Lines = std::vector<std::string>;

struct ProbeRun {
  Lines output;  // what the probe printed
  Lines calls;   // what the fake device saw
  int status = -1;
};

struct FakeDevice {
  const char* kind = "serial";   // or "parallel"
  int eioAfter = -1;             // line changes before every call fails with EIO
  bool onStdin = false;          // the probe's own terminal is the fake device
  const char* controlHigh = "";  // bits PPRCONTROL reports above the low nibble, hex
};

class KeyLineDeviceTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    fakePath = workDir + "/fake-device";
    writeFile("fake-device", "");
  }

  ProbeRun runProbe(const FakeDevice& device, const Lines& arguments) {
    std::vector<std::string> environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
      std::string text = *entry;
      if (text.rfind("LD_PRELOAD=", 0) != 0 && text.rfind("ASAN_OPTIONS=", 0) != 0)
        environment.push_back(text);
    }
    environment.push_back(std::string("LD_PRELOAD=") + ZT_FAKE_DEVICE_LIBRARY);
    environment.push_back("ASAN_OPTIONS=verify_asan_link_order=0");
    environment.push_back("ZT_FAKE_DEVICE_PATH=" + fakePath);
    environment.push_back(std::string("ZT_FAKE_DEVICE_KIND=") + device.kind);
    environment.push_back("ZT_FAKE_DEVICE_RDEV=188:99");
    environment.push_back("ZT_FAKE_DEVICE_LOG=" + workDir + "/calls.log");
    environment.push_back(std::string("ZT_FAKE_DEVICE_CONTROL_HIGH=") + device.controlHigh);
    if (device.eioAfter >= 0)
      environment.push_back("ZT_FAKE_DEVICE_EIO_AFTER=" + std::to_string(device.eioAfter));

    std::vector<std::string> argumentTexts = {ZT_KEY_LINE_PROBE};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv = pointersTo(argumentTexts);
    std::vector<char*> envp = pointersTo(environment);
    std::string outputPath = workDir + "/probe.out";
    std::string stdinPath = device.onStdin ? fakePath : workDir + "/Ports.lst";

    pid_t child = ::fork();
    if (child == 0) {
      int output = ::open(outputPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int input = ::open(stdinPath.c_str(), O_RDONLY);
      if (output < 0 || input < 0) ::_exit(120);
      ::dup2(output, 1);
      ::dup2(input, 0);
      ::execve(argv[0], argv.data(), envp.data());
      ::_exit(121);
    }
    ProbeRun run;
    ::waitpid(child, &run.status, 0);
    run.output = linesOf(readFile("probe.out"));
    run.calls = linesOf(readFile("calls.log"));
    return run;
  }

  static std::vector<char*> pointersTo(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
  }

  static Lines linesOf(const std::string& text) {
    Lines lines;
    std::istringstream input(text);
    std::string line;
    while (std::getline(input, line)) lines.push_back(line);
    return lines;
  }

  static void expectCleanExit(const ProbeRun& run) {
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << run.status;
  }

  std::string fakePath;
};

TEST_F(KeyLineDeviceTest, SerialLinesGoIdleFirstThenFollowEachState) {
  writeFile("Ports.lst", "COM2 " + fakePath + "\n");
  ProbeRun run = runProbe({}, {"describe:2", "open:2", "line:idle", "line:ptt", "line:key",
                               "line:ptt", "line:key", "line:ptt", "line:idle", "close"});
  expectCleanExit(run);
  EXPECT_EQ(run.output, (Lines{"describe " + fakePath + "|1|", "open 00"}));
  EXPECT_EQ(run.calls, (Lines{
                           "open O_RDWR|O_NOCTTY|O_NONBLOCK|O_CLOEXEC",
                           "TIOCMBIC DTR|RTS",  // opening raised both: down at once
                           "TIOCEXCL",
                           "TIOCMGET",
                           "TIOCMBIS RTS",  // PTT
                           "TIOCMBIS DTR",  // key down
                           "TIOCMBIC DTR",  // PTT
                           "TIOCMBIS DTR",  // key down
                           "TIOCMBIC DTR",  // PTT
                           "TIOCMBIC RTS",  // idle
                           "TIOCMBIC DTR|RTS",
                           "close",
                       }));
  for (const std::string& call : run.calls) EXPECT_EQ(call.find("TIOCMSET"), std::string::npos);
}

// Register values as they are, some no line state gives.
TEST_F(KeyLineDeviceTest, SerialJumpsChangeOnlyTheLinesThatDiffer) {
  writeFile("Ports.lst", "COM1 " + fakePath + "\n");
  ProbeRun run = runProbe({}, {"open:1", "write:3", "write:0", "write:1", "write:2", "write:F6"});
  expectCleanExit(run);
  Lines writes(run.calls.begin() + 4, run.calls.end());
  EXPECT_EQ(writes, (Lines{
                        "TIOCMBIS DTR|RTS",  // 0 -> 3 in one call
                        "TIOCMBIC DTR|RTS",  // 3 -> 0
                        "TIOCMBIS DTR",      // 0 -> 1
                        "TIOCMBIC DTR",      // 1 -> 2: key up first
                        "TIOCMBIS RTS",
                        // F6 has bit 1 set, bit 0 clear: still PTT, nothing to do
                        "TIOCMBIC DTR|RTS",  // closing at exit
                        "close",
                    }));
}

TEST_F(KeyLineDeviceTest, ParallelPortIsClaimedAndIdledAtOnce) {
  writeFile("Ports.lst", "LPT1 " + fakePath + "\n");
  FakeDevice parallel{"parallel"};
  ProbeRun run = runProbe(
      parallel, {"describe:5", "open:5", "line:ptt", "line:key", "line:ptt", "line:idle", "close"});
  expectCleanExit(run);
  EXPECT_EQ(run.output, (Lines{"describe " + fakePath + "|1|", "open 08"}));
  EXPECT_EQ(run.calls, (Lines{
                           "open O_RDWR|O_NOCTTY|O_CLOEXEC",
                           "PPEXCL",
                           "PPCLAIM",
                           "PPWCONTROL 08",  // the claim raised INIT (PTT): idle at once
                           "PPRCONTROL",
                           "PPWCONTROL 0D",
                           "PPWCONTROL 05",
                           "PPWCONTROL 0D",
                           "PPWCONTROL 08",
                           "PPWCONTROL 08",  // close: idle, then release
                           "PPRELEASE",
                           "close",
                       }));
}

TEST_F(KeyLineDeviceTest, EachLineStateReachesThePortAsItsRegisterValue) {
  struct Case {
    const char* port;
    const char* choice;
    FakeDevice device;
    Lines output;  // after open: the initial value and the three values
    Lines writes;  // PTT, key down, idle
  };
  const Case cases[] = {
      {"COM2",
       "2",
       {},
       {"open 00", "values 00 02 03"},
       {"TIOCMBIS RTS", "TIOCMBIS DTR", "TIOCMBIC DTR|RTS"}},
      // A control register reading 2x keeps its upper bits in all three values;
      // only the low nibble reaches the port.
      {"LPT1",
       "5",
       {"parallel", -1, false, "20"},
       {"open 28", "values 28 2D 25"},
       {"PPWCONTROL 0D", "PPWCONTROL 05", "PPWCONTROL 08"}},
      {"LPT2",
       "6",
       {"parallel"},
       {"open 08", "values 08 0D 05"},
       {"PPWCONTROL 0D", "PPWCONTROL 05", "PPWCONTROL 08"}},
  };
  for (const Case& c : cases) {
    writeFile("Ports.lst", std::string(c.port) + " " + fakePath + "\n");
    writeFile("calls.log", "");
    ProbeRun run = runProbe(c.device, {std::string("open:") + c.choice, "values", "line:ptt",
                                       "line:key", "line:idle", "vanish"});
    expectCleanExit(run);
    EXPECT_EQ(run.output, c.output) << c.port;
    ASSERT_GE(run.calls.size(), 3u) << c.port;
    EXPECT_EQ(Lines(run.calls.end() - 3, run.calls.end()), c.writes) << c.port;
  }
}

TEST_F(KeyLineDeviceTest, DescribeNeverOpensTheDevice) {
  writeFile("Ports.lst", "COM1 " + fakePath + "\nLPT2 " + fakePath + "\n");
  ProbeRun run = runProbe({}, {"describe:1", "describe:6"});
  expectCleanExit(run);
  EXPECT_EQ(run.output[0], "describe " + fakePath + "|1|");
  EXPECT_EQ(run.calls, Lines{});
}

TEST_F(KeyLineDeviceTest, AbsentDeviceWritesNothingAnywhere) {
  std::string missing = workDir + "/ttyUSB7";
  writeFile("Ports.lst", "COM1 " + missing + "\n");
  ProbeRun run = runProbe({}, {"describe:1", "open:1", "line:ptt", "line:key", "close", "notice"});
  expectCleanExit(run);
  EXPECT_EQ(run.output, (Lines{"describe " + missing + "|0|missing", "open 00", "notice "}));
  EXPECT_EQ(run.calls, Lines{});
  EXPECT_NE(::access(missing.c_str(), F_OK), 0) << "nothing created under the device name";
}

struct ConsoleCase {
  const char* name;
  bool throughAlias;  // Ports.lst names a symbolic link to the device
  bool onStdin;       // the device is the program's own terminal
  bool listed;        // the device number is given as a console
};

class ConsoleRefusalTest : public KeyLineDeviceTest,
                           public ::testing::WithParamInterface<ConsoleCase> {};

TEST_P(ConsoleRefusalTest, ConsoleIsRefusedBeforeAnythingIsOpened) {
  const ConsoleCase& c = GetParam();
  std::string target = fakePath;
  if (c.throughAlias) {
    target = workDir + "/serial-alias";
    ASSERT_EQ(::symlink(fakePath.c_str(), target.c_str()), 0);
  }
  writeFile("Ports.lst", "COM1 " + target + "\n");
  Lines arguments;
  if (c.listed) arguments = {"--console", "188:99"};
  for (const char* command : {"describe:1", "open:1", "line:ptt", "line:key", "close", "notice"})
    arguments.push_back(command);
  FakeDevice device;
  device.onStdin = c.onStdin;
  ProbeRun run = runProbe(device, arguments);
  expectCleanExit(run);
  EXPECT_EQ(run.output,
            (Lines{"describe " + target + "|0|a console, never a key line", "open 00", "notice "}));
  EXPECT_EQ(run.calls, Lines{}) << "opening would already have raised RTS";
}

const ConsoleCase kConsoleCases[] = {
    {"ListedConsole", false, false, true},
    {"ListedConsoleUnderAnotherName", true, false, true},
    {"OwnTerminal", false, true, false},
};

INSTANTIATE_TEST_SUITE_P(Consoles, ConsoleRefusalTest, ::testing::ValuesIn(kConsoleCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(KeyLineDeviceTest, DeviceThatIsNoSerialPortIsClosedAgainWithANotice) {
  writeFile("Ports.lst", "COM1 " + fakePath + "\n");
  FakeDevice parallel{"parallel"};
  ProbeRun run = runProbe(parallel, {"open:1", "line:key", "notice"});
  expectCleanExit(run);
  EXPECT_EQ(run.output,
            (Lines{"open 00", "notice Key line not available: not a serial port, " + fakePath}));
  ASSERT_EQ(run.calls.size(), 3u);
  EXPECT_EQ(run.calls[0], "open O_RDWR|O_NOCTTY|O_NONBLOCK|O_CLOEXEC");
  EXPECT_NE(run.calls[1].find("-> ENOTTY"), std::string::npos) << run.calls[1];
  EXPECT_EQ(run.calls[2], "close");
}

struct LossCase {
  const char* name;
  const char* kind;
  const char* port;
  const char* choice;
  int eioAfter;
  const char* failingCall;
};

class LostDeviceTest : public KeyLineDeviceTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(LostDeviceTest, UnpluggedDeviceIsMarkedLostWithOneNotice) {
  const LossCase& c = GetParam();
  writeFile("Ports.lst", std::string(c.port) + " " + fakePath + "\n");
  FakeDevice device{c.kind, c.eioAfter};
  ProbeRun run =
      runProbe(device, {std::string("open:") + c.choice, "line:ptt", "line:key", "line:ptt",
                        "notice", "line:key", "line:ptt", "notice", "close"});
  expectCleanExit(run);
  ASSERT_EQ(run.output.size(), 3u);
  EXPECT_EQ(run.output[1], "notice Key line lost: " + fakePath);
  EXPECT_EQ(run.output[2], "notice ") << "the notice comes once";
  ASSERT_GE(run.calls.size(), 2u);
  // After the failing call the device is closed and never touched again.
  EXPECT_EQ(run.calls[run.calls.size() - 2], c.failingCall);
  EXPECT_EQ(run.calls.back(), "close");
}

const LossCase kLossCases[] = {
    {"Serial", "serial", "COM3", "3", 3, "TIOCMBIC DTR -> EIO"},
    {"Parallel", "parallel", "LPT2", "6", 3, "PPWCONTROL 0D -> EIO"},
};

INSTANTIATE_TEST_SUITE_P(Kinds, LostDeviceTest, ::testing::ValuesIn(kLossCases),
                         [](const auto& info) { return info.param.name; });

TEST_F(KeyLineDeviceTest, FatalSignalPutsTheOpenLineIdleWithOneCall) {
  writeFile("Ports.lst", "COM1 " + fakePath + "\nLPT1 " + fakePath + "\n");
  ProbeRun serial = runProbe({}, {"open:1", "line:ptt", "line:key", "signal-idle", "vanish"});
  expectCleanExit(serial);
  ASSERT_GE(serial.calls.size(), 2u);
  EXPECT_EQ(serial.calls[serial.calls.size() - 2], "TIOCMBIS DTR");
  EXPECT_EQ(serial.calls.back(), "TIOCMBIC DTR|RTS");

  ProbeRun parallel =
      runProbe({"parallel"}, {"open:5", "line:ptt", "line:key", "signal-idle", "vanish"});
  expectCleanExit(parallel);
  ASSERT_GE(parallel.calls.size(), 2u);
  EXPECT_EQ(parallel.calls[parallel.calls.size() - 2], "PPWCONTROL 05");
  EXPECT_EQ(parallel.calls.back(), "PPWCONTROL 08");
}

}  // namespace
}  // namespace kori::platform
