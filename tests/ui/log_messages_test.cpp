// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator sees of the log's start-up load and of its rewrite.
#include "ui/log_messages.h"

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "contest/contest_state.h"
#include "log/log_fixture.h"
#include "log/qso_store.h"
#include "platform/fake/fake_platform.h"

namespace kori::ui {
namespace {

using contest::state;

// A QSO line as the program writes it.
std::string qsoLine(const std::string& time, const std::string& call, const std::string& sent) {
  return testing::writtenQsoLine("JAN.14.2024", time, call, sent, "023");
}

class LogMessagesTest : public testing::LogTest {
 protected:
  void writeOldLog(const std::vector<std::string>& qsoLines) {
    std::vector<std::string> lines = testing::headerFor("XX1AA", "XX  ");
    lines.insert(lines.end(), qsoLines.begin(), qsoLines.end());
    writeFile("XX1AA.log", testing::joinCrLf(lines));
  }
  // Changes the sent number of record `number` as the editor stores an edited row.
  static void editSent(int number, const std::string& sent) {
    std::string record = log::qsoStore.records[static_cast<std::size_t>(number - 1)].str();
    record.replace(28, 4, sent + std::string(4 - sent.size(), ' '));
    log::qsoStore.records[static_cast<std::size_t>(number - 1)] = record;
  }
};

TEST_F(LogMessagesTest, LoadLeavesTheNumberDarkUntilTheMainScreenAndClearsItsPanel) {
  writeOldLog({qsoLine("18:05", "QQ3ABC", "016"), qsoLine("18:06", "YY2B", "017")});
  loadContestLog();
  EXPECT_EQ(state.sentNumber, 18);
  EXPECT_EQ(state.sentNumberText.view(), "018");
  // The number recompute drew is hidden until the main screen is drawn.
  for (int column = 30; column <= 34; ++column) EXPECT_EQ(console::attributeAt(column, 23), 0x00);
  // The message panel is cleared again.
  EXPECT_EQ(console::rowText(4, 23, 57), std::string(35, ' '));
  EXPECT_EQ(console::attributeAt(23, 4), 0x11);
}

TEST_F(LogMessagesTest, NoOldLogShowsTheNoticeAndWaitsForEnter) {
  writeFile("XX1AA.bak", "an older backup");
  fake.typeText("OK");
  fake.pressKey(13);
  loadContestLog();
  EXPECT_EQ(fake.keysLeft(), 0u);
  EXPECT_EQ(readFile("XX1AA.log"), testing::joinCrLf(testing::headerFor("XX1AA", "XX  ")));
  EXPECT_FALSE(std::filesystem::exists("XX1AA.bak"));
  EXPECT_EQ(state.qsoCount, 0);
  EXPECT_EQ(console::attributeAt(30, 23), 0x07) << "no number to hide";
}

TEST_F(LogMessagesTest, NoOldLogNoticeWaitsForEnterAndKeepsTheSentNumber) {
  state.sentNumberText = "007";
  fake.typeText("OK");  // no Enter: the notice still waits, and only Enter or Esc answer it
  EXPECT_THROW(loadContestLog(), platform::ScriptExhausted);
  EXPECT_EQ(console::rowText(4, 23, 57), "XX1AA log is not found. OK?        ");
  EXPECT_EQ(console::attributeAt(23, 4), 0x17);
  EXPECT_EQ(state.sentNumberText.view(), "007");
  // The log's name was never taken by a half-made log.
  EXPECT_FALSE(std::filesystem::exists("XX1AA.log"));
}

TEST_F(LogMessagesTest, RewriteShowsItselfAndTheNextNumberFollowsTheLastQso) {
  startNewLog();
  commit("QQ3ABC", "1", "18:01", "001");
  commit("QQ3XYZ", "2", "18:02", "002");
  state.sentNumber = 17;  // stepped on by hand since
  state.sentNumberText = "017";
  rewriteEditedLog();
  EXPECT_EQ(console::rowText(19, 16, 37), "Rewriting XX1AA Log...");
  EXPECT_EQ(console::attributeAt(4, 17), 0x70);
  EXPECT_EQ(state.sentNumber, 3);
  EXPECT_EQ(state.sentNumberText, "003");
  EXPECT_EQ(state.lastSentNumberText, "002") << "as after loading: the last QSO's number";

  rewriteEditedLog();
  EXPECT_EQ(state.sentNumber, 3) << "a second rewrite does not step it on";

  editSent(2, "050");
  rewriteEditedLog();
  EXPECT_EQ(state.sentNumber, 51);
  EXPECT_EQ(console::rowText(23, 30, 34), "051  ");
  EXPECT_EQ(console::attributeAt(30, 23), 0x1F);
}

TEST_F(LogMessagesTest, AfterARewriteTheNumberFollowsTheLastQsoWithoutARecord) {
  startNewLog();
  state.qsoCapacity = 3;
  commit("QQ3ABC", "1", "18:01", "001");
  commit("YY1AB", "2", "18:02", "002");
  commit("QQ3XYZ", "3", "18:03", "003");
  commit("YY1AB", "4", "18:04", "004");  // no record from here on
  commit("ZZ1ZZ", "5", "18:05", "005");
  rewriteEditedLog();
  EXPECT_EQ(state.sentNumber, 6) << "the last QSO of the log gave 005";
  EXPECT_EQ(state.lastSentNumberText, "005");
}

}  // namespace
}  // namespace kori::ui
