// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file.
#include "contest/config_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "console/console.h"
#include "contest/contest_state.h"
#include "log/log_fixture.h"
#include "platform/keys.h"

namespace kori::contest {

namespace {

class ConfigFileTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    state = ContestState{};
  }
};

TEST_F(ConfigFileTest, NoFileLeavesTheDefaults) {
  readConfigFile();
  EXPECT_EQ(state.ownCall.view(), "");
  EXPECT_EQ(state.portChoice, 1);
  EXPECT_EQ(state.dotLength, 30);
  EXPECT_EQ(state.pttDelay, 50);
  EXPECT_EQ(state.autoCqPause, 30);
}

TEST_F(ConfigFileTest, FourLinesGiveTheFiveSettings) {
  writeFile(kConfigFileName, "QQ3ABC/P\r\n4\r\n42\r\n0790\r\nignored\r\nignored too\r\n");
  readConfigFile();
  EXPECT_EQ(state.ownCall.view(), "QQ3ABC/P");
  EXPECT_EQ(state.portChoice, 4);
  EXPECT_EQ(state.dotLength, 42);
  EXPECT_EQ(state.pttDelay, 7);
  EXPECT_EQ(state.autoCqPause, 90);
}

TEST_F(ConfigFileTest, LinesEndedByLfAloneAreReadToo) {
  writeFile(kConfigFileName, "QQ3ABC\n2\n25\n1020");
  readConfigFile();
  EXPECT_EQ(state.ownCall.view(), "QQ3ABC");
  EXPECT_EQ(state.portChoice, 2);
  EXPECT_EQ(state.dotLength, 25);
  EXPECT_EQ(state.pttDelay, 10);
  EXPECT_EQ(state.autoCqPause, 20);
}

TEST_F(ConfigFileTest, CallsignAndPortLines) {
  struct Case {
    const char* call;
    const char* port;
    const char* callRead;
    int portRead;
  };
  const Case cases[] = {
      {"QQ3ABCDEFGHIJKL", "6", "QQ3ABCDEFGHI", 6},  // cut to 12
      {"", "7", "", 1},
      {"Q", "0", "Q", 1},
      {"Q", "", "Q", 1},
      {"Q", "3rd", "Q", 3},
      {"Q", " 3", "Q", 1},
  };
  for (const Case& c : cases) {
    state = ContestState{};
    writeFile(kConfigFileName, std::string(c.call) + "\r\n" + c.port + "\r\n30\r\n5030\r\n");
    readConfigFile();
    EXPECT_EQ(state.ownCall.view(), c.callRead) << c.call;
    EXPECT_EQ(state.portChoice, c.portRead) << c.port;
  }
}

TEST_F(ConfigFileTest, TheOwnCallIsReadAsTheCallFieldWouldTakeIt) {
  const std::pair<const char*, const char*> cases[] = {
      {"ur5abc", "UR5ABC"},
      {"qq3abc/p", "QQ3ABC/P"},
      {"QQ3ABC 1", "QQ3ABC"},  // cut at the blank
      {"QQ3ABC\t", "QQ3ABC"},
      {"QQ3.ABC", "QQ3"},
      {"?Q3ABC", "?Q3ABC"},
      {" QQ3ABC", ""},
      {"QQ3\xC4"
       "ABC",
       "QQ3"},
      {"qq3abcdefghijkl", "QQ3ABCDEFGHI"},
  };
  for (const auto& [line, call] : cases) {
    state = ContestState{};
    writeFile(kConfigFileName, std::string(line) + "\r\n1\r\n30\r\n5030\r\n");
    readConfigFile();
    EXPECT_EQ(state.ownCall.view(), call) << '"' << line << '"';
  }
}

TEST_F(ConfigFileTest, AFileOfLoneCarriageReturnsGivesACleanCall) {
  // However the lines are split, the callsign ends at the first CR.
  writeFile(kConfigFileName, "qq3abc\r1\r30\r5030\r");
  readConfigFile();
  EXPECT_EQ(state.ownCall.view(), "QQ3ABC");
}

TEST_F(ConfigFileTest, DotLengthLine) {
  const std::pair<const char*, int> cases[] = {
      {"5", 30},    {"15", 30},    {"150", 150}, {"99", 99},   {"97", 97},   {"96", 96},
      {"20", 20},   {"2", 30},     {"", 30},     {"25x", 25},  {"250", 25},  {"x5", 30},
      {" 25", 30},  {"2A", 30},    {"196", 196}, {"100", 100}, {"197", 30},  {"099", 30},
      {"1960", 30}, {"196x", 196}, {"19", 30},   {"250x", 25}, {"2000", 20}, {"1 96", 30},
  };
  for (const auto& [line, dotLength] : cases) {
    state = ContestState{};
    writeFile(kConfigFileName, std::string("QQ3ABC\r\n1\r\n") + line + "\r\n5030\r\n");
    readConfigFile();
    EXPECT_EQ(state.dotLength, dotLength) << '"' << line << '"';
  }
}

TEST_F(ConfigFileTest, PttDelayAndPauseLine) {
  struct Case {
    const char* line;
    int pttDelay;
    int pause;
  };
  const Case cases[] = {
      {"05", 5, 30},    {"5030", 50, 30}, {"0090", 0, 90}, {"5", 50, 30},     {"", 50, 30},
      {"12ab", 12, 30}, {"ab12", 50, 12}, {"123", 12, 30}, {"99999", 99, 99}, {"0530", 5, 30},
  };
  for (const Case& c : cases) {
    state = ContestState{};
    writeFile(kConfigFileName, std::string("QQ3ABC\r\n1\r\n30\r\n") + c.line + "\r\n");
    readConfigFile();
    EXPECT_EQ(state.pttDelay, c.pttDelay) << '"' << c.line << '"';
    EXPECT_EQ(state.autoCqPause, c.pause) << '"' << c.line << '"';
  }
}

TEST_F(ConfigFileTest, RunModeLine) {
  using contest::RunMode;
  struct Case {
    const char* fifthLines;  // nullptr: the four lines older runs wrote
    RunMode runMode;
  };
  const Case cases[] = {
      {nullptr, RunMode::Off},
      {"1", RunMode::Run},
      {"2", RunMode::SearchAndPounce},
      {"0", RunMode::Off},
      {"", RunMode::Off},
      {"3", RunMode::Off},
      {"1x", RunMode::Run},
      {"on", RunMode::Off},
      {" 1", RunMode::Off},
      {"\xff\x01garbage", RunMode::Off},
      {"1\r\n0", RunMode::Run},
      {"0\r\n2", RunMode::Off},  // lines after the fifth are ignored
  };
  for (const Case& c : cases) {
    state = ContestState{};
    std::string file = "QQ3ABC\r\n2\r\n40\r\n1020\r\n";
    if (c.fifthLines) file += std::string(c.fifthLines) + "\r\n";
    writeFile(kConfigFileName, file);
    readConfigFile();
    const char* shown = c.fifthLines ? c.fifthLines : "(none)";
    EXPECT_EQ(state.runMode, c.runMode) << shown;
    // The first four lines mean what they always did.
    EXPECT_EQ(state.ownCall.view(), "QQ3ABC") << shown;
    EXPECT_EQ(state.portChoice, 2) << shown;
    EXPECT_EQ(state.dotLength, 40) << shown;
    EXPECT_EQ(state.pttDelay, 10) << shown;
    EXPECT_EQ(state.autoCqPause, 20) << shown;
  }
}

TEST_F(ConfigFileTest, TheRunModeIsWrittenAsAFifthLineOnlyWhileEnterSends) {
  using contest::RunMode;
  const struct {
    RunMode mode;
    const char* file;
  } cases[] = {
      {RunMode::Run, "QQ3ABC\r\n1\r\n30\r\n5030\r\n1\r\n"},
      {RunMode::SearchAndPounce, "QQ3ABC\r\n1\r\n30\r\n5030\r\n2\r\n"},
      {RunMode::Off, "QQ3ABC\r\n1\r\n30\r\n5030\r\n"},
  };
  for (const auto& c : cases) {
    state = ContestState{};
    state.ownCall = "QQ3ABC";
    state.runMode = c.mode;
    writeConfigFile();
    EXPECT_EQ(readFile(kConfigFileName), c.file);
    state = ContestState{};
    readConfigFile();
    EXPECT_EQ(state.runMode, c.mode);
  }
}

TEST_F(ConfigFileTest, StillToWorkLine) {
  const struct {
    const char* lastLines;  // after the four lines
    RunMode runMode;
    bool stillToWork;
  } cases[] = {
      {"", RunMode::Off, false},
      {"1\r\n", RunMode::Run, false},
      {"0\r\n1\r\n", RunMode::Off, true},
      {"1\r\n1\r\n", RunMode::Run, true},
      {"2\r\n1\r\n", RunMode::SearchAndPounce, true},
      {"1\r\n0\r\n", RunMode::Run, false},
      {"0\r\nx\r\n", RunMode::Off, false},
      {"0\r\n\r\n", RunMode::Off, false},
  };
  for (const auto& c : cases) {
    state = ContestState{};
    writeFile(kConfigFileName, std::string("QQ3ABC\r\n2\r\n40\r\n1020\r\n") + c.lastLines);
    readConfigFile();
    EXPECT_EQ(state.runMode, c.runMode) << c.lastLines;
    EXPECT_EQ(state.stillToWorkShown, c.stillToWork) << c.lastLines;
  }
}

TEST_F(ConfigFileTest, TheListIsWrittenAsASixthLineWithTheFifthBeforeIt) {
  const struct {
    RunMode runMode;
    bool stillToWork;
    const char* lastLines;
  } cases[] = {
      {RunMode::Off, true, "0\r\n1\r\n"},
      {RunMode::Run, true, "1\r\n1\r\n"},
      {RunMode::SearchAndPounce, true, "2\r\n1\r\n"},
      {RunMode::Off, false, ""},
  };
  for (const auto& c : cases) {
    state = ContestState{};
    state.ownCall = "QQ3ABC";
    state.runMode = c.runMode;
    state.stillToWorkShown = c.stillToWork;
    writeConfigFile();
    EXPECT_EQ(readFile(kConfigFileName),
              std::string("QQ3ABC\r\n1\r\n30\r\n5030\r\n") + c.lastLines);
    state = ContestState{};
    readConfigFile();
    EXPECT_EQ(state.runMode, c.runMode) << c.lastLines;
    EXPECT_EQ(state.stillToWorkShown, c.stillToWork) << c.lastLines;
  }
}

TEST_F(ConfigFileTest, WrittenFileHasFourLinesInItsForm) {
  state.ownCall = "QQ3ABC/P";
  state.portChoice = 5;
  state.dotLength = 102;
  state.pttDelay = 5;
  state.autoCqPause = 30;
  writeConfigFile();
  EXPECT_EQ(readFile(kConfigFileName), "QQ3ABC/P\r\n5\r\n102\r\n0530\r\n");
  EXPECT_FALSE(std::filesystem::exists(std::string(kConfigFileName) + ".tmp"));
}

TEST_F(ConfigFileTest, WrittenSettingsReadBack) {
  struct Case {
    int dotLength, pttDelay, pause;
    int dotBack;
  };
  // Every dot length the keys reach comes back as it was; one below 20 as 30.
  const Case cases[] = {{30, 5, 30, 30}, {18, 0, 90, 30},    {98, 99, 10, 98},   {102, 50, 30, 102},
                        {96, 9, 9, 96},  {196, 50, 30, 196}, {150, 50, 30, 150}, {22, 50, 30, 22}};
  for (const Case& c : cases) {
    state = ContestState{};
    state.ownCall = "QQ3ABC";
    state.dotLength = static_cast<std::uint16_t>(c.dotLength);
    state.pttDelay = static_cast<std::uint16_t>(c.pttDelay);
    state.autoCqPause = static_cast<std::uint16_t>(c.pause);
    writeConfigFile();
    state = ContestState{};
    readConfigFile();
    EXPECT_EQ(state.ownCall.view(), "QQ3ABC");
    EXPECT_EQ(state.dotLength, c.dotBack) << c.dotLength;
    EXPECT_EQ(state.pttDelay, c.pttDelay);
    EXPECT_EQ(state.autoCqPause, c.pause);
  }
}

TEST_F(ConfigFileTest, ReadOnlyFileIsReadMadeWritableAndRewritten) {
  writeFile(kConfigFileName, "QQ3ABC\r\n3\r\n40\r\n2040\r\n");
  ::chmod(kConfigFileName, 0444);
  readConfigFile();
  EXPECT_EQ(state.dotLength, 40);
  struct stat info {};
  ASSERT_EQ(::stat(kConfigFileName, &info), 0);
  EXPECT_TRUE(info.st_mode & S_IWUSR);

  ::chmod(kConfigFileName, 0444);
  state.dotLength = 50;
  writeConfigFile();
  EXPECT_EQ(readFile(kConfigFileName), "QQ3ABC\r\n3\r\n50\r\n2040\r\n");
}

TEST_F(ConfigFileTest, FailedWriteIsFatalAndLeavesTheOldSettings) {
  writeFile(kConfigFileName, "QQ3ABC\r\n3\r\n40\r\n2040\r\n");
  std::filesystem::create_directory(std::string(kConfigFileName) + ".tmp");
  EXPECT_EQ(expectEnd([] { writeConfigFile(); }).code, EISDIR);
  EXPECT_EQ(readFile(kConfigFileName), "QQ3ABC\r\n3\r\n40\r\n2040\r\n");
}

}  // namespace
}  // namespace kori::contest
