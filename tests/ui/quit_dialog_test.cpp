// SPDX-License-Identifier: GPL-3.0-or-later
// The quit dialog.
#include "ui/quit_dialog.h"
#include "contest/config_file.h"

#include <sys/stat.h>

#include <cerrno>
#include <filesystem>

#include "console/console.h"
#include "contest/contest_state.h"
#include "log/log_fixture.h"
#include "platform/keys.h"

namespace kori::ui {
namespace {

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
  for (std::uint8_t key : {std::uint8_t{'y'}, std::uint8_t{'Y'}, platform::keys::kEnter}) {
    std::filesystem::remove(contest::kConfigFileName);
    writeFile("XX1AA.log", logBefore);
    fake.pressKey(key);

    base::ProgramExit exit = expectEnd([] { quitDialog(); });

    EXPECT_EQ(exit.code, 0) << int(key);
    EXPECT_EQ(readFile(contest::kConfigFileName), "XX1AA\r\n1\r\n30\r\n5030\r\n");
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
                        {"F1", true, platform::keys::kF1},
                        {"Alt+X", true, platform::keys::kAltX}};
  for (const Case& c : cases) {
    if (c.extended) {
      fake.pressExtended(c.code);
    } else {
      fake.pressKey(c.code);
    }
    quitDialog();

    EXPECT_EQ(readFile("XX1AA.log"), logBefore) << c.name;
    EXPECT_FALSE(std::filesystem::exists(contest::kConfigFileName)) << c.name;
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
}  // namespace kori::ui
