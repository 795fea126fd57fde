// SPDX-License-Identifier: GPL-3.0-or-later
// The trace key line through KeyLinePorts: what Ports.lst's trace:FILE
// records, read back the way a test of the keyer reads it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/key_lines/key_line_ports.h"
#include "platform/linux/key_lines/trace_format.h"
#include "support/program_fixture.h"

namespace kori::platform {
namespace {

TEST(TraceFormatTest, LinesReadBackAsWritten) {
  struct Case {
    std::int64_t micros;
    const char* state;
    std::uint8_t value;
    const char* line;
  };
  const Case cases[] = {
      {0, "IDLE", 0x00, "0 IDLE 00\n"},
      {1234567, "KEY", 0x03, "1234567 KEY 03\n"},
      {42, "PTT", 0x2D, "42 PTT 2D\n"},
      {999999999999, "IDLE", 0xFF, "999999999999 IDLE FF\n"},
  };
  for (const Case& c : cases) {
    char line[kTraceLineCapacity];
    std::size_t length = formatTraceLine(line, c.micros, c.state, c.value);
    ASSERT_EQ(std::string(line, length), c.line);
    auto record = parseTraceLine(std::string_view(line, length - 1));
    ASSERT_TRUE(record.has_value()) << c.line;
    EXPECT_EQ(record->micros, c.micros);
    EXPECT_EQ(record->state, c.state);
    EXPECT_EQ(record->value, c.value);
  }
}

TEST(TraceFormatTest, RejectsLinesThatAreNotTraceLines) {
  for (const char* line : {"", "0 IDLE", "x IDLE 00", "0 SEND 00", "0 KEY 3", "0 KEY 0g",
                           "-1 KEY 03", "0  KEY 03", "0 KEY 03 "}) {
    EXPECT_FALSE(parseTraceLine(line).has_value()) << '"' << line << '"';
  }
}

class TraceLineTest : public testing::ProgramTest {
 protected:
  std::vector<TraceRecord> readTrace(const std::string& name) {
    std::vector<TraceRecord> records;
    std::istringstream input(readFile(name));
    std::string line;
    while (std::getline(input, line)) {
      auto record = parseTraceLine(line);
      EXPECT_TRUE(record.has_value()) << "not a trace line: " << line;
      if (record) records.push_back(*record);
    }
    return records;
  }

  static std::vector<std::string> statesAndValues(const std::vector<TraceRecord>& records) {
    std::vector<std::string> result;
    for (const TraceRecord& record : records) {
      char value[3];
      std::snprintf(value, sizeof value, "%02X", record.value);
      result.push_back(record.state + " " + value);
    }
    return result;
  }

  KeyLinePorts ports;
};

using Lines = std::vector<std::string>;

TEST_F(TraceLineTest, SerialChoiceRecordsEachChangeAsItHappens) {
  writeFile("Ports.lst", "COM2 trace:keying.trace\n");
  ports.loadMapping();
  EXPECT_EQ(ports.open(2), 0);
  // Read while the line is still open: every line is written at once.
  EXPECT_EQ(statesAndValues(readTrace("keying.trace")), Lines{"IDLE 00"});
  for (LineState state : {LineState::Ptt, LineState::KeyDown, LineState::Ptt, LineState::KeyDown,
                          LineState::KeyDown, LineState::Ptt, LineState::Idle})
    ports.setLine(state);
  std::vector<TraceRecord> records = readTrace("keying.trace");
  // One line per change: the repeated key-down writes nothing.
  EXPECT_EQ(statesAndValues(records),
            (Lines{"IDLE 00", "PTT 02", "KEY 03", "PTT 02", "KEY 03", "PTT 02", "IDLE 00"}));
  EXPECT_EQ(records.front().micros, 0);
  for (std::size_t i = 1; i < records.size(); ++i)
    EXPECT_LE(records[i - 1].micros, records[i].micros);
  ports.close();
  EXPECT_EQ(readTrace("keying.trace").size(), records.size()) << "close when idle adds nothing";
}

TEST_F(TraceLineTest, ParallelChoiceNamesTheControlValues) {
  writeFile("Ports.lst", "LPT1 trace:lpt.trace\n");
  ports.loadMapping();
  std::uint8_t initial = ports.open(5);
  EXPECT_EQ(initial, 0x08);
  EXPECT_EQ(initial & 0xF0, 0) << "H of a trace is 0";
  for (LineState state : {LineState::Ptt, LineState::KeyDown, LineState::Ptt}) ports.setLine(state);
  ports.close();  // leaves idle
  EXPECT_EQ(statesAndValues(readTrace("lpt.trace")),
            (Lines{"IDLE 08", "PTT 0D", "KEY 05", "PTT 0D", "IDLE 08"}));
}

TEST_F(TraceLineTest, ReopeningTruncatesTheOldTrace) {
  writeFile("Ports.lst", "COM1 trace:k.trace\n");
  writeFile("k.trace", "old contents\nold contents\n");
  ports.loadMapping();
  ports.open(1);
  EXPECT_EQ(readFile("k.trace"), "0 IDLE 00\n");
}

TEST_F(TraceLineTest, FatalSignalPathWritesTheIdleLine) {
  writeFile("Ports.lst", "COM1 trace:k.trace\n");
  ports.loadMapping();
  ports.open(1);
  ports.setLine(LineState::Ptt);
  ports.setLine(LineState::KeyDown);
  KeyLinePorts::idleFromSignalHandler();
  KeyLinePorts::idleFromSignalHandler();  // already idle: no second line
  EXPECT_EQ(statesAndValues(readTrace("k.trace")),
            (Lines{"IDLE 00", "PTT 02", "KEY 03", "IDLE 00"}));
}

TEST_F(TraceLineTest, SymbolicLinkIsRefusedAndItsTargetUntouched) {
  writeFile("precious.log", "QSO\n");
  ASSERT_EQ(::symlink("precious.log", "k.trace"), 0);
  writeFile("Ports.lst", "COM1 trace:k.trace\n");
  ports.loadMapping();
  PortDescription description = ports.describe(1);
  EXPECT_EQ(description.target, "trace:k.trace");
  EXPECT_FALSE(description.available);
  EXPECT_EQ(description.reason, "trace file is a symbolic link");
  EXPECT_EQ(ports.open(1), 0);
  EXPECT_FALSE(ports.isKeying());
  ports.setLine(LineState::KeyDown);
  EXPECT_EQ(readFile("precious.log"), "QSO\n");
}

TEST_F(TraceLineTest, NameWithSlashIsRefused) {
  ::mkdir("sub", 0755);
  writeFile("Ports.lst", "COM1 trace:sub/k.trace\n");
  ports.loadMapping();
  PortDescription description = ports.describe(1);
  EXPECT_FALSE(description.available);
  EXPECT_NE(description.reason.find("plain file name"), std::string::npos) << description.reason;
  ports.open(1);
  EXPECT_FALSE(ports.isKeying());
  EXPECT_NE(::access("sub/k.trace", F_OK), 0);
}

TEST_F(TraceLineTest, FolderOrFifoUnderTheNameIsRefusedWithoutBlocking) {
  ::mkdir("folder.trace", 0755);
  ASSERT_EQ(::mkfifo("fifo.trace", 0644), 0);
  writeFile("Ports.lst", "COM1 trace:folder.trace\nCOM2 trace:fifo.trace\n");
  ports.loadMapping();
  for (int choice : {1, 2}) {
    EXPECT_EQ(ports.describe(choice).reason, "trace file is not a plain file");
    ports.open(choice);
    EXPECT_FALSE(ports.isKeying());
  }
}

TEST_F(TraceLineTest, DescribeShowsTargetsAndNotesOfIgnoredLines) {
  writeFile("Ports.lst",
            "COM1 trace:k.trace\nLPT1 none\nCOM9 none\nCOM2 " + workDir + "/ttyUSB9\n");
  ports.loadMapping();
  PortDescription trace = ports.describe(1);
  EXPECT_EQ(trace.target, "trace:k.trace");
  EXPECT_TRUE(trace.available);
  EXPECT_EQ(trace.reason, "Ports.lst line 3 ignored");
  PortDescription none = ports.describe(5);
  EXPECT_EQ(none.target, "none");
  EXPECT_TRUE(none.available);
  PortDescription missing = ports.describe(2);
  EXPECT_FALSE(missing.available);
  EXPECT_EQ(missing.reason, "missing; Ports.lst line 3 ignored");
  EXPECT_NE(::access("k.trace", F_OK), 0) << "describe creates nothing";
}

TEST_F(TraceLineTest, MissingPortsListGivesTheDefaults) {
  ports.loadMapping();
  EXPECT_EQ(ports.describe(1).target, "/dev/ttyS0");
  EXPECT_EQ(ports.describe(6).target, "/dev/parport1");
  EXPECT_FALSE(ports.describe(0).available);
  EXPECT_FALSE(ports.describe(7).available);
}

TEST_F(TraceLineTest, UnreadablePortsListKeysNothingAnywhere) {
  ::mkdir("Ports.lst", 0755);  // exists, cannot be read as a file
  ports.loadMapping();
  for (int choice = 1; choice <= kPortChoices; ++choice) {
    PortDescription description = ports.describe(choice);
    EXPECT_FALSE(description.available) << choice;
    EXPECT_EQ(description.reason, "Ports.lst cannot be read");
  }
}

TEST_F(TraceLineTest, NoneAndRefusedTargetsWriteNothing) {
  writeFile("Ports.lst", "COM1 none\nCOM2 relative/ttyUSB0\n");
  ports.loadMapping();
  for (int choice : {1, 2}) {
    EXPECT_EQ(ports.open(choice), 0);
    EXPECT_FALSE(ports.isKeying());
    ports.setLine(LineState::KeyDown);
    EXPECT_TRUE(ports.takeNotice().empty());
  }
}

}  // namespace
}  // namespace kori::platform
