// SPDX-License-Identifier: GPL-3.0-or-later
// "log is not found": the kept backup is named, Esc asks for the own
// callsign again, Enter starts the fresh log.
#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "contest/contest_state.h"
#include "log/log_fixture.h"
#include "platform/fake/fake_platform.h"
#include "platform/keys.h"
#include "ui/log_messages.h"

namespace kori::ui {
namespace {

using contest::state;

namespace keys = platform::keys;

class LostLogPromptTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    fake.setWallClock({2024, 1, 14, 18, 5, 0, 0});
  }
};

TEST_F(LostLogPromptTest, TheKeptBackupIsNamedAndKeptOnEnter) {
  writeFile("XX1AA.bak", "the only copy");
  fake.typeText("x");  // answers nothing
  fake.pressKey(keys::kEnter);
  loadContestLog();
  EXPECT_EQ(fake.keysLeft(), 0u);
  EXPECT_EQ(readFile("XX1AA.bak-20240114-1805"), "the only copy");
  EXPECT_FALSE(std::filesystem::exists("XX1AA.bak"));
  EXPECT_EQ(qsoLinesOf("XX1AA.log").size(), 0u);
}

TEST_F(LostLogPromptTest, TheNoticeTellsWhereTheBackupIsKept) {
  writeFile("XX1AA.bak", "the only copy");
  EXPECT_THROW(loadContestLog(), platform::ScriptExhausted);
  EXPECT_EQ(console::rowText(4, 23, 49), "XX1AA log is not found. OK?");
  EXPECT_EQ(console::rowText(5, 23, 64), "Old backup kept as XX1AA.bak-20240114-1805");
  EXPECT_FALSE(std::filesystem::exists("XX1AA.bak-20240114-1805")) << "kept once answered";
}

TEST_F(LostLogPromptTest, EscGoesBackToTheOwnCallsignAndTheCorrectedCallsLogIsLoaded) {
  writeFile("XX1AA.log",
            testing::joinCrLf(testing::headerFor("XX1AA", "XX  ")) +
                testing::writtenQsoLine("JAN.14.2024", "18:05", "QQ3ABC", "016", "023") + "\r\n");
  writeFile("XX1AB.bak", "a backup of the mistyped call");
  prepareStation("XX1AB");  // mistyped
  fake.pressKey(keys::kEsc);
  fake.pressKey(keys::kBackspace);
  fake.typeText("A");
  fake.pressKey(keys::kEnter);

  loadContestLog();

  EXPECT_EQ(fake.keysLeft(), 0u);
  EXPECT_EQ(state.ownCall.view(), "XX1AA");
  EXPECT_EQ(state.qsoCount, 1);
  EXPECT_EQ(qsoLinesOf("XX1AA.log").size(), 1u);
  // Nothing was written for the callsign gone back from.
  EXPECT_FALSE(std::filesystem::exists("XX1AB.log"));
  EXPECT_FALSE(std::filesystem::exists("XX1AB.log.tmp"));
  EXPECT_EQ(readFile("XX1AB.bak"), "a backup of the mistyped call");
  EXPECT_FALSE(std::filesystem::exists("XX1AB.bak-20240114-1805"));
}

}  // namespace
}  // namespace kori::ui
