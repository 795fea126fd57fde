// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/key_lines/ports_list.h"

#include <gtest/gtest.h>

namespace kori::platform {
namespace {

TEST(PortsListTest, DefaultsAreTheFourSerialAndTwoParallelDevices) {
  PortMapping mapping = defaultPortMapping();
  const char* expected[] = {"/dev/ttyS0", "/dev/ttyS1",    "/dev/ttyS2",
                            "/dev/ttyS3", "/dev/parport0", "/dev/parport1"};
  for (int choice = 1; choice <= kPortChoices; ++choice) {
    EXPECT_EQ(mapping.targets[choice - 1].kind, TargetKind::Device) << choice;
    EXPECT_EQ(mapping.targets[choice - 1].path, expected[choice - 1]) << choice;
    EXPECT_EQ(portTypeOf(choice), choice <= 4 ? PortType::Serial : PortType::Parallel);
  }
  EXPECT_STREQ(portNameOf(1), "COM1");
  EXPECT_STREQ(portNameOf(6), "LPT2");
}

struct LineCase {
  const char* name;
  const char* text;
  int choice;  // the port whose target is checked
  TargetKind kind;
  const char* path;        // Device/Trace path, Unusable: the target as written
  const char* problemHas;  // Unusable: part of the reason
  int notes;               // lines naming no port
};

class PortsListLineTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(PortsListLineTest, AppliesTheLineOverTheDefaults) {
  const LineCase& c = GetParam();
  PortMapping mapping = parsePortsList(c.text);
  const PortTarget& target = mapping.targets[c.choice - 1];
  EXPECT_EQ(target.kind, c.kind);
  EXPECT_EQ(target.path, c.path);
  if (c.kind == TargetKind::Unusable) {
    EXPECT_NE(target.problem.find(c.problemHas), std::string::npos) << target.problem;
  } else {
    EXPECT_EQ(target.problem, "");
  }
  EXPECT_EQ(static_cast<int>(mapping.notes.size()), c.notes);
}

const LineCase kLineCases[] = {
    {"Device", "COM1 /dev/ttyUSB0\n", 1, TargetKind::Device, "/dev/ttyUSB0", "", 0},
    {"None", "LPT1 none\n", 5, TargetKind::None, "", "", 0},
    {"Trace", "COM2 trace:keying.trace\n", 2, TargetKind::Trace, "keying.trace", "", 0},
    {"LowerCaseNames", "com3 NONE\nlpt2 TRACE:k.t\n", 6, TargetKind::Trace, "k.t", "", 0},
    {"TabsAndCrLf", "\tCOM4\t /dev/ttyACM0 \r\n", 4, TargetKind::Device, "/dev/ttyACM0", "", 0},
    {"LastLineWithoutEnd", "COM1 none", 1, TargetKind::None, "", "", 0},
    {"LaterLineWins", "COM1 none\nCOM1 /dev/ttyUSB1\n", 1, TargetKind::Device, "/dev/ttyUSB1", "",
     0},
    {"BlankAndCommentLines", "\n   \n# COM1 none\n  #LPT1 none\n", 1, TargetKind::Device,
     "/dev/ttyS0", "", 0},
    {"OtherPortsKeepDefaults", "COM1 none\n", 2, TargetKind::Device, "/dev/ttyS1", "", 0},
    {"UnknownPortIsNoted", "COM5 /dev/ttyUSB0\n", 1, TargetKind::Device, "/dev/ttyS0", "", 1},
    {"PortAloneKeysNothing", "\n\nCOM1\n", 1, TargetKind::Unusable, "", "line 3", 0},
    {"ExtraWordKeysNothing", "COM1 /dev/ttyUSB0 9600\n", 1, TargetKind::Unusable, "/dev/ttyUSB0",
     "line 1", 0},
    {"RelativeDeviceKeysNothing", "COM1 ttyUSB0\n", 1, TargetKind::Unusable, "ttyUSB0",
     "starts with /", 0},
    {"TraceInAnotherFolder", "COM2 trace:../x.trace\n", 2, TargetKind::Unusable, "trace:../x.trace",
     "plain file name", 0},
    {"TraceWithAbsolutePath", "COM2 trace:/etc/passwd\n", 2, TargetKind::Unusable,
     "trace:/etc/passwd", "plain file name", 0},
    {"TraceWithoutName", "COM2 trace:\n", 2, TargetKind::Unusable, "trace:", "plain file name", 0},
    {"TraceDotDot", "COM2 trace:..\n", 2, TargetKind::Unusable, "trace:..", "plain file name", 0},
    {"ControlCharacterInPath", "COM1 /dev/tty\x01USB0\n", 1, TargetKind::Unusable,
     "/dev/tty\x01USB0", "starts with /", 0},
};

INSTANTIATE_TEST_SUITE_P(Lines, PortsListLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return info.param.name; });

TEST(PortsListTest, NotesNameTheLineNumber) {
  PortMapping mapping = parsePortsList("COM1 none\nPRN /dev/lp0\n\nCOM9 none\n");
  ASSERT_EQ(mapping.notes.size(), 2u);
  EXPECT_EQ(mapping.notes[0], "Ports.lst line 2 ignored");
  EXPECT_EQ(mapping.notes[1], "Ports.lst line 4 ignored");
}

TEST(PortsListTest, AnyBytesGiveOnlyAbsolutePrintableDevicePaths) {
  std::string garbage;
  for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 37 + i / 7) % 256);
  garbage += "\nCOM1 /dev/\x7f\nLPT1 /dev/\x1b[2J\n";
  PortMapping mapping = parsePortsList(garbage);
  for (const PortTarget& target : mapping.targets) {
    if (target.kind != TargetKind::Device) continue;
    ASSERT_EQ(target.path.front(), '/');
    for (char c : target.path) EXPECT_GE(static_cast<unsigned char>(c), 32) << target.path;
  }
  EXPECT_EQ(mapping.targets[0].kind, TargetKind::Unusable);
  EXPECT_EQ(mapping.targets[4].kind, TargetKind::Unusable);
}

PortTarget targetOf(TargetKind kind, std::string path) {
  PortTarget target;
  target.kind = kind;
  target.path = std::move(path);
  return target;
}

TEST(PortsListTest, TargetTextIsWhatTheDialogShows) {
  EXPECT_EQ(targetText(targetOf(TargetKind::Device, "/dev/ttyUSB0")), "/dev/ttyUSB0");
  EXPECT_EQ(targetText(targetOf(TargetKind::None, "")), "none");
  EXPECT_EQ(targetText(targetOf(TargetKind::Trace, "keying.trace")), "trace:keying.trace");
  EXPECT_EQ(targetText(unusableTarget("", "why")), "?");
}

// The keyers that take text: what each line parses to, how a notice writes
// it back and what the dialog says it keys through.
struct KeyerCase {
  const char* name;
  const char* line;
  TargetKind kind;
  const char* host;  // Cwdaemon, Rigctld
  int port;
  const char* path;  // Winkeyer, Hamlib: the device
  int model;
  int baud;
  const char* written;      // targetText
  const char* keysThrough;  // keysThroughText
};

class PortsListKeyerTest : public ::testing::TestWithParam<KeyerCase> {};

TEST_P(PortsListKeyerTest, ParsesTheTargetAndWritesItBack) {
  const KeyerCase& c = GetParam();
  PortMapping mapping = parsePortsList(c.line);
  const PortTarget& target = mapping.targets[0];
  ASSERT_EQ(target.kind, c.kind) << target.problem;
  EXPECT_TRUE(isTextKeyer(target.kind));
  EXPECT_EQ(target.host, c.host);
  EXPECT_EQ(target.port, c.port);
  EXPECT_EQ(target.path, c.path);
  EXPECT_EQ(target.model, c.model);
  EXPECT_EQ(target.baud, c.baud);
  EXPECT_EQ(target.problem, "");
  EXPECT_EQ(targetText(target), c.written);
  EXPECT_EQ(keysThroughText(target), c.keysThrough);
  // What a notice writes parses back to the same target.
  PortTarget again = parsePortsList(std::string("COM1 ") + c.written).targets[0];
  EXPECT_EQ(targetText(again), c.written);
}

const char kByPath[] = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";

const KeyerCase kKeyerCases[] = {
    {"Winkeyer", "COM1 winkeyer:/dev/ttyUSB0", TargetKind::Winkeyer, "", 0, "/dev/ttyUSB0", 0, 0,
     "winkeyer:/dev/ttyUSB0", "Winkeyer on /dev/ttyUSB0"},
    {"WinkeyerByPath", "COM1 WinKeyer:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0",
     TargetKind::Winkeyer, "", 0, kByPath, 0, 0,
     "winkeyer:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0",
     "Winkeyer on /dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0"},
    {"CwdaemonDefaultPort", "COM1 cwdaemon:127.0.0.1", TargetKind::Cwdaemon, "127.0.0.1", 6789, "",
     0, 0, "cwdaemon:127.0.0.1:6789", "cwdaemon at 127.0.0.1 port 6789"},
    {"CwdaemonNamedHost", "COM1 CWDAEMON:shack-pc.local:7000", TargetKind::Cwdaemon,
     "shack-pc.local", 7000, "", 0, 0, "cwdaemon:shack-pc.local:7000",
     "cwdaemon at shack-pc.local port 7000"},
    {"CwdaemonIpv6", "COM1 cwdaemon:[::1]:6790", TargetKind::Cwdaemon, "::1", 6790, "", 0, 0,
     "cwdaemon:[::1]:6790", "cwdaemon at ::1 port 6790"},
    {"RigctldDefaultPort", "COM1 rigctld:localhost", TargetKind::Rigctld, "localhost", 4532, "", 0,
     0, "rigctld:localhost:4532", "rigctld at localhost port 4532"},
    {"RigctldIpv6DefaultPort", "COM1 rigctld:[fe80::1:2]", TargetKind::Rigctld, "fe80::1:2", 4532,
     "", 0, 0, "rigctld:[fe80::1:2]:4532", "rigctld at fe80::1:2 port 4532"},
    {"HamlibModelAlone", "COM1 hamlib:1", TargetKind::Hamlib, "", 0, "", 1, 0, "hamlib:1",
     "hamlib model 1"},
    {"HamlibOnADevice", "COM1 Hamlib:3073:/dev/ttyUSB1:19200", TargetKind::Hamlib, "", 0,
     "/dev/ttyUSB1", 3073, 19200, "hamlib:3073:/dev/ttyUSB1:19200",
     "hamlib model 3073 on /dev/ttyUSB1 at 19200 baud"},
    {"HamlibByPath", "COM1 hamlib:3073:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0:9600",
     TargetKind::Hamlib, "", 0, kByPath, 3073, 9600,
     "hamlib:3073:/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0:9600",
     "hamlib model 3073 on /dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0 at 9600 baud"},
};

INSTANTIATE_TEST_SUITE_P(Keyers, PortsListKeyerTest, ::testing::ValuesIn(kKeyerCases),
                         [](const auto& info) { return info.param.name; });

TEST(PortsListTest, KeyerTargetsThatDoNotParseKeyNothingAndSayWhy) {
  struct Case {
    const char* line;
    const char* problemHas;
  };
  const Case cases[] = {
      {"COM1 winkeyer:", "starts with /"},
      {"COM1 winkeyer:ttyUSB0", "starts with /"},
      {"COM1 cwdaemon:", "not a host"},
      {"COM1 cwdaemon::6789", "not a host"},
      {"COM1 cwdaemon:host:", "port is a number"},
      {"COM1 cwdaemon:host:0", "port is a number"},
      {"COM1 cwdaemon:host:65536", "port is a number"},
      {"COM1 cwdaemon:host:67x9", "port is a number"},
      {"COM1 cwdaemon:-host", "not a host"},
      {"COM1 cwdaemon:ho_st", "not a host"},
      {"COM1 cwdaemon:a..b", "not a host"},
      {"COM1 rigctld:::1", "in brackets"},
      {"COM1 rigctld:[::1", "ends with ]"},
      {"COM1 rigctld:[::1]4532", "':' and the port"},
      {"COM1 rigctld:[not:an:address]", "not an IPv6"},
      {"COM1 rigctld:[127.0.0.1]", "not an IPv6"},
      {"COM1 hamlib:", "model is a number"},
      {"COM1 hamlib:dummy", "model is a number"},
      {"COM1 hamlib:0", "model is a number"},
      {"COM1 hamlib:1:/dev/ttyUSB0", "device and its baud"},
      {"COM1 hamlib:1:ttyUSB0:9600", "starts with /"},
      {"COM1 hamlib:1:/dev/ttyUSB0:fast", "baud"},
      {"COM1 hamlib:1:/dev/ttyUSB0:0", "baud"},
      {"COM1 hamlib:1::9600", "starts with /"},
      {"COM1 cwdaemon:127.0.0.1 rts=hamlib", "one target after the port"},
      {"COM1 winkeyer:/dev/ttyUSB0 dtr=hamlib", "one target after the port"},
      {"COM1 hamlib:1 rts=on", "only rts=hamlib and dtr=hamlib"},
      {"COM1 cwdaemon:host\x01", "control character"},
      {"COM1 morse:/dev/ttyUSB0", "starts with /"},
  };
  for (const Case& c : cases) {
    PortTarget target = parsePortsList(std::string(c.line) + "\n").targets[0];
    EXPECT_EQ(target.kind, TargetKind::Unusable) << c.line;
    EXPECT_NE(target.problem.find("Ports.lst line 1: "), std::string::npos) << target.problem;
    EXPECT_NE(target.problem.find(c.problemHas), std::string::npos)
        << c.line << ": " << target.problem;
  }
}

TEST(PortsListTest, HamlibMayDriveTheControlLinesOnlyWhenTheLineSaysSo) {
  struct Case {
    const char* line;
    bool rts;
    bool dtr;
  };
  const Case cases[] = {
      {"COM1 hamlib:3073:/dev/ttyUSB0:19200", false, false},
      {"COM1 hamlib:3073:/dev/ttyUSB0:19200 rts=hamlib", true, false},
      {"COM1 hamlib:3073:/dev/ttyUSB0:19200 DTR=hamlib", false, true},
      {"COM1 hamlib:1 dtr=hamlib rts=HAMLIB", true, true},
  };
  for (const Case& c : cases) {
    PortTarget target = parsePortsList(c.line).targets[0];
    ASSERT_EQ(target.kind, TargetKind::Hamlib) << c.line << ": " << target.problem;
    EXPECT_EQ(target.rtsHandledByHamlib, c.rts) << c.line;
    EXPECT_EQ(target.dtrHandledByHamlib, c.dtr) << c.line;
  }
}

}  // namespace
}  // namespace kori::platform
