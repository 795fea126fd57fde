// The settings file and the quit dialog.
#include "setup/config_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "console/console.h"
#include "console/keys.h"
#include "log/log_fixture.h"
#include "state/contest_state.h"

namespace kori::setup {
namespace {

using state::contest;

class ConfigFileTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    contest = state::ContestState{};
  }
};

TEST_F(ConfigFileTest, NoFileLeavesTheDefaults) {
  readConfigFile();
  EXPECT_EQ(contest.ownCall.view(), "");
  EXPECT_EQ(contest.portChoice, 1);
  EXPECT_EQ(contest.dotLength, 30);
  EXPECT_EQ(contest.pttDelay, 50);
  EXPECT_EQ(contest.autoCqPause, 30);
}

TEST_F(ConfigFileTest, FourLinesGiveTheFiveSettings) {
  writeFile(kConfigFileName, "QQ3ABC/P\r\n4\r\n42\r\n0790\r\nignored\r\nignored too\r\n");
  readConfigFile();
  EXPECT_EQ(contest.ownCall.view(), "QQ3ABC/P");
  EXPECT_EQ(contest.portChoice, 4);
  EXPECT_EQ(contest.dotLength, 42);
  EXPECT_EQ(contest.pttDelay, 7);
  EXPECT_EQ(contest.autoCqPause, 90);
}

TEST_F(ConfigFileTest, LinesEndedByLfAloneAreReadToo) {
  writeFile(kConfigFileName, "QQ3ABC\n2\n25\n1020");
  readConfigFile();
  EXPECT_EQ(contest.ownCall.view(), "QQ3ABC");
  EXPECT_EQ(contest.portChoice, 2);
  EXPECT_EQ(contest.dotLength, 25);
  EXPECT_EQ(contest.pttDelay, 10);
  EXPECT_EQ(contest.autoCqPause, 20);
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
    contest = state::ContestState{};
    writeFile(kConfigFileName, std::string(c.call) + "\r\n" + c.port + "\r\n30\r\n5030\r\n");
    readConfigFile();
    EXPECT_EQ(contest.ownCall.view(), c.callRead) << c.call;
    EXPECT_EQ(contest.portChoice, c.portRead) << c.port;
  }
}

TEST_F(ConfigFileTest, DotLengthLine) {
  const std::pair<const char*, int> cases[] = {
      {"5", 30}, {"15", 30}, {"150", 30}, {"99", 96},  {"97", 96}, {"96", 96},  {"20", 20},
      {"2", 30}, {"", 30},   {"25x", 25}, {"250", 25}, {"x5", 30}, {" 25", 30}, {"2A", 30},
  };
  for (const auto& [line, dotLength] : cases) {
    contest = state::ContestState{};
    writeFile(kConfigFileName, std::string("QQ3ABC\r\n1\r\n") + line + "\r\n5030\r\n");
    readConfigFile();
    EXPECT_EQ(contest.dotLength, dotLength) << '"' << line << '"';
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
    contest = state::ContestState{};
    writeFile(kConfigFileName, std::string("QQ3ABC\r\n1\r\n30\r\n") + c.line + "\r\n");
    readConfigFile();
    EXPECT_EQ(contest.pttDelay, c.pttDelay) << '"' << c.line << '"';
    EXPECT_EQ(contest.autoCqPause, c.pause) << '"' << c.line << '"';
  }
}

TEST_F(ConfigFileTest, WrittenFileHasFourLinesInItsForm) {
  contest.ownCall = "QQ3ABC/P";
  contest.portChoice = 5;
  contest.dotLength = 102;
  contest.pttDelay = 5;
  contest.autoCqPause = 30;
  writeConfigFile();
  EXPECT_EQ(readFile(kConfigFileName), "QQ3ABC/P\r\n5\r\n102\r\n0530\r\n");
  EXPECT_FALSE(std::filesystem::exists(std::string(kConfigFileName) + ".tmp"));
}

TEST_F(ConfigFileTest, WrittenSettingsReadBack) {
  struct Case {
    int dotLength, pttDelay, pause;
    int dotBack;
  };
  // Dot lengths the speed keys reach outside 20..99 come back as 30; 97..99 as 96.
  const Case cases[] = {
      {30, 5, 30, 30}, {18, 0, 90, 30}, {98, 99, 10, 96}, {102, 50, 30, 30}, {96, 9, 9, 96}};
  for (const Case& c : cases) {
    contest = state::ContestState{};
    contest.ownCall = "QQ3ABC";
    contest.dotLength = static_cast<std::uint16_t>(c.dotLength);
    contest.pttDelay = static_cast<std::uint16_t>(c.pttDelay);
    contest.autoCqPause = static_cast<std::uint16_t>(c.pause);
    writeConfigFile();
    contest = state::ContestState{};
    readConfigFile();
    EXPECT_EQ(contest.ownCall.view(), "QQ3ABC");
    EXPECT_EQ(contest.dotLength, c.dotBack) << c.dotLength;
    EXPECT_EQ(contest.pttDelay, c.pttDelay);
    EXPECT_EQ(contest.autoCqPause, c.pause);
  }
}

TEST_F(ConfigFileTest, ReadOnlyFileIsReadMadeWritableAndRewritten) {
  writeFile(kConfigFileName, "QQ3ABC\r\n3\r\n40\r\n2040\r\n");
  ::chmod(kConfigFileName, 0444);
  readConfigFile();
  EXPECT_EQ(contest.dotLength, 40);
  struct stat info {};
  ASSERT_EQ(::stat(kConfigFileName, &info), 0);
  EXPECT_TRUE(info.st_mode & S_IWUSR);

  ::chmod(kConfigFileName, 0444);
  contest.dotLength = 50;
  writeConfigFile();
  EXPECT_EQ(readFile(kConfigFileName), "QQ3ABC\r\n3\r\n50\r\n2040\r\n");
}

TEST_F(ConfigFileTest, FailedWriteIsFatalAndLeavesTheOldSettings) {
  writeFile(kConfigFileName, "QQ3ABC\r\n3\r\n40\r\n2040\r\n");
  std::filesystem::create_directory(std::string(kConfigFileName) + ".tmp");
  EXPECT_EQ(expectEnd([] { writeConfigFile(); }).code, EISDIR);
  EXPECT_EQ(readFile(kConfigFileName), "QQ3ABC\r\n3\r\n40\r\n2040\r\n");
}

class QuitDialogTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    startNewLog();
    commit("QQ3ABC", "23", "18:05", "017");
    logBefore = readFile("XX1AA.log");
  }
  std::string logBefore;
};

TEST_F(QuitDialogTest, AsksOnTheBottomLine) {
  EXPECT_THROW(quitDialog(), platform::ScriptExhausted);  // waits for the answer
  EXPECT_EQ(console::rowText(24, 7, 46), "   Do you really want to quit?  (Y/N)   ");
  EXPECT_EQ(console::attributeAt(7, 24), 0x4E);
  EXPECT_EQ(console::attributeAt(46, 24), 0x4E);
}

TEST_F(QuitDialogTest, EnterOrYQuitsWithSettingsAndScoreTable) {
  for (std::uint8_t key : {std::uint8_t{'y'}, std::uint8_t{'Y'}, console::keys::kEnter}) {
    std::filesystem::remove(kConfigFileName);
    writeFile("XX1AA.log", logBefore);
    fake.pressKey(key);

    state::ProgramExit exit = expectEnd([] { quitDialog(); });

    EXPECT_EQ(exit.code, 0) << int(key);
    EXPECT_EQ(readFile(kConfigFileName), "XX1AA\r\n1\r\n30\r\n5030\r\n");
    std::vector<std::string> lines = linesOf("XX1AA.log");
    ASSERT_EQ(lines.size(), 9u + 1 + 19);
    EXPECT_EQ(lines[10], "<END-OF-LOG>");
    EXPECT_EQ(lines.back(), "<ENF-OF-FILE>");
    // The screen is left reset.
    EXPECT_EQ(console::rowText(24), std::string(80, ' '));
    EXPECT_EQ(console::attributeAt(7, 24), 0x07);
  }
}

TEST_F(QuitDialogTest, OtherKeysReturnWithTheFrameLineRedrawn) {
  struct Case {
    const char* name;
    bool extended;
    std::uint8_t code;
  };
  const Case cases[] = {{"n", false, 'n'},
                        {"N", false, 'N'},
                        {"Esc", false, 27},
                        {"space", false, ' '},
                        {"x", false, 'x'},
                        {"F1", true, console::keys::kF1},
                        {"Alt+X", true, console::keys::kAltX}};
  for (const Case& c : cases) {
    if (c.extended) {
      fake.pressExtended(c.code);
    } else {
      fake.pressKey(c.code);
    }
    quitDialog();

    EXPECT_EQ(readFile("XX1AA.log"), logBefore) << c.name;
    EXPECT_FALSE(std::filesystem::exists(kConfigFileName)) << c.name;
    // The whole key is taken: no scan code is left for the next read.
    EXPECT_FALSE(console::keyPressed()) << c.name;
    for (int column = 7; column <= 49; ++column) {
      EXPECT_EQ(console::characterAt(column, 24), 0xC4) << c.name << " column " << column;
      EXPECT_EQ(console::attributeAt(column, 24), 0x13);
    }
    EXPECT_EQ(console::characterAt(50, 24), 0xD9) << c.name;
    EXPECT_EQ(console::attributeAt(50, 24), 0x13);
    EXPECT_EQ(console::characterAt(51, 24), ' ');
    EXPECT_EQ(console::attributeAt(51, 24), 0x11);
  }
}

}  // namespace
}  // namespace kori::setup
