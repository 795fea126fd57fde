#include "platform/linux/ports_list.h"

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

TEST(PortsListTest, TargetTextIsWhatTheDialogShows) {
  EXPECT_EQ(targetText({TargetKind::Device, "/dev/ttyUSB0", ""}), "/dev/ttyUSB0");
  EXPECT_EQ(targetText({TargetKind::None, "", ""}), "none");
  EXPECT_EQ(targetText({TargetKind::Trace, "keying.trace", ""}), "trace:keying.trace");
  EXPECT_EQ(targetText({TargetKind::Unusable, "", "why"}), "?");
}

}  // namespace
}  // namespace kori::platform
