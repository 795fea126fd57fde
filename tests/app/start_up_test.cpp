// SPDX-License-Identifier: GPL-3.0-or-later
// The own-callsign chain of start-up: the settings, the own callsign, the
// log of that callsign, the sent number, the sidetone and the port.
#include "app/start_up.h"

#include <filesystem>

#include "console/console.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "log/log_fixture.h"
#include "platform/keys.h"
#include "scoring/entity_table.h"
#include "ui/startup_dialogs.h"

namespace kori::app {

using contest::state;

namespace {

namespace keys = platform::keys;

class OwnCallChainTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    state.ownCall.clear();
    writeFile(contest::kConfigFileName, "XX1AA\r\n1\r\n30\r\n5030\r\n");
  }
  // An old log of a station whose last QSO carried the given sent number.
  void writeLogOf(const std::string& base, const std::string& lastSent) {
    std::vector<std::string> lines = testing::headerFor(base, "XX  ");
    lines.push_back(testing::placed(74, {{1, "JAN.14.2024"},
                                         {14, "3.5"},
                                         {19, "CW"},
                                         {23, "18:05"},
                                         {30, "QQ3ABC"},
                                         {45, "599"},
                                         {49, lastSent},
                                         {55, "599"},
                                         {59, "023"}}));
    writeFile(base + ".log", testing::joinCrLf(lines));
  }
  // Keys for the sent number, sidetone and keying port: take what is offered.
  void acceptTheRest() {
    for (int prompt = 0; prompt < 3; ++prompt) fake.pressKey(13);
  }
};

TEST_F(OwnCallChainTest, ConfirmedCallKeepsItsLogAndTheNumberFollowsIt) {
  writeLogOf("XX1AA", "017");
  fake.pressKey(13);
  ui::checkMemory();  // its cleared panel takes the label
  fake.pressKey(13);
  acceptTheRest();
  ownCallChain();
  EXPECT_EQ(state.ownCall.view(), "XX1AA");
  EXPECT_EQ(scoring::ownStation.entity, 1);
  EXPECT_EQ(state.sentNumber, 18);
  EXPECT_EQ(state.sentNumberText.view(), "018");
  EXPECT_EQ(state.qsoCount, 1);
  EXPECT_EQ(console::rowText(3, 2, 18), "  OWN CALLSIGN : ");
  EXPECT_EQ(console::attributeAt(2, 3), 0x17);
  EXPECT_EQ(console::rowText(3, 19, 32), " XX1AA        ");
  EXPECT_EQ(console::attributeAt(19, 3), 0x47);
  EXPECT_EQ(console::rowText(4, 4, 17), "SENT NUMBER  :");
  EXPECT_EQ(console::rowText(4, 19, 32), " 599 018      ");
  EXPECT_EQ(console::attributeAt(19, 4), 0x47);
}

TEST_F(OwnCallChainTest, ConfirmedCallWithoutLogKeepsTheSentNumberText) {
  state.sentNumberText = "042";
  fake.pressKey(13);
  fake.pressKey(13);  // the not-found notice
  acceptTheRest();
  ownCallChain();
  EXPECT_EQ(state.sentNumberText.view(), "042");
  EXPECT_EQ(state.sentNumber, 42);
}

TEST_F(OwnCallChainTest, AnotherCallRestartsAt001BeforeItsLogIsLoaded) {
  state.sentNumberText = "042";
  fake.pressKey(keys::kEsc);
  fake.typeText("yy2b");
  fake.pressKey(13);
  fake.pressKey(13);  // the not-found notice
  acceptTheRest();
  ownCallChain();
  EXPECT_EQ(state.ownCall.view(), "YY2B");
  EXPECT_EQ(scoring::ownStation.entity, 3);
  EXPECT_EQ(state.sentNumberText.view(), "001");
  EXPECT_EQ(state.sentNumber, 1);
  EXPECT_TRUE(std::filesystem::exists("YY2B.log"));
}

TEST_F(OwnCallChainTest, AnotherCallWithALogTakesTheNumberOfThatLog) {
  writeLogOf("YY2B", "123");
  fake.pressKey(keys::kEsc);
  fake.typeText("YY2B");
  fake.pressKey(13);
  acceptTheRest();
  ownCallChain();
  EXPECT_EQ(state.sentNumberText.view(), "124");
  EXPECT_EQ(state.sentNumber, 124);
}

TEST_F(OwnCallChainTest, NoSettingsFileStartsWithAnEmptyCall) {
  std::filesystem::remove(contest::kConfigFileName);
  fake.pressKey(13);  // refused: empty
  fake.typeText("XX1AA");
  fake.pressKey(13);
  fake.pressKey(13);  // the not-found notice
  acceptTheRest();
  ownCallChain();
  EXPECT_EQ(state.ownCall.view(), "XX1AA");
  EXPECT_EQ(state.sentNumberText.view(), "001");
}

TEST_F(OwnCallChainTest, AltXInThePromptEndsWithoutSaving) {
  fake.pressExtended(keys::kAltX);
  EXPECT_EQ(expectEnd([] { ownCallChain(); }).code, 0);
  EXPECT_FALSE(std::filesystem::exists("XX1AA.log"));
  EXPECT_EQ(readFile(contest::kConfigFileName), "XX1AA\r\n1\r\n30\r\n5030\r\n");
}

}  // namespace
}  // namespace kori::app
