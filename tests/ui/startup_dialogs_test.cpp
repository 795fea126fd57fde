// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up dialogs: memory report, own callsign chain, sent number and
// sidetone.
#include "ui/startup_dialogs.h"

#include <filesystem>

#include "console/console.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "cw/messages.h"
#include "log/log_fixture.h"
#include "platform/keys.h"

namespace kori::ui {

using contest::state;

namespace {

namespace keys = platform::keys;

class CheckMemoryTest : public testing::LogTest {};

// A row of the 30-column memory panel.
std::string panelRow(const std::string& text) { return text + std::string(30 - text.size(), ' '); }

TEST_F(CheckMemoryTest, ReportAndPromptAsShownBeforeTheKey) {
  struct Case {
    std::uint32_t freeBytes;
    const char* kilobytes;
    const char* qsos;
    int capacity;
  };
  const Case cases[] = {
      {kFreeMemoryBytes, "    536 kB of free memory", "   for more than 11100 QSOs!", 5000},
      {64000, "    0 kB of free memory", "   for more than 0 QSOs!", 0},
      {64000 + 48 * 250 + 47, "    12 kB of free memory", "   for more than 200 QSOs!", 250},
      {64000 + 48 * 5000, "    240 kB of free memory", "   for more than 5000 QSOs!", 5000},
  };
  for (const Case& c : cases) {
    testing::resetAllState();
    EXPECT_THROW(checkMemory(c.freeBytes), platform::ScriptExhausted);
    EXPECT_EQ(console::rowText(2, 5, 34), panelRow(c.kilobytes)) << c.freeBytes;
    EXPECT_EQ(console::rowText(3, 5, 34), panelRow(c.qsos)) << c.freeBytes;
    EXPECT_EQ(console::rowText(4, 5, 34), panelRow(" OK ?    Any key to continue,"));
    EXPECT_EQ(console::rowText(5, 5, 34), panelRow("      \"Alt+X\" to EXIT..."));
    EXPECT_EQ(console::attributeAt(5, 2), 0x17);
    EXPECT_EQ(state.qsoCapacity, c.capacity) << c.freeBytes;
  }
}

TEST_F(CheckMemoryTest, AnyKeyClearsThePanelAndGoesOn) {
  for (bool extended : {false, true}) {
    testing::resetAllState();
    if (extended) {
      fake.pressExtended(keys::kF1);
    } else {
      fake.pressKey(13);
    }
    checkMemory();
    for (int row = 2; row <= 5; ++row) {
      EXPECT_EQ(console::rowText(row, 2, 34), std::string(33, ' '));
      EXPECT_EQ(console::attributeAt(2, row), 0x17);
    }
    EXPECT_FALSE(console::keyPressed());
  }
}

TEST_F(CheckMemoryTest, AltXEndsTheProgram) {
  fake.pressExtended(keys::kAltX);
  EXPECT_EQ(expectEnd([] { checkMemory(); }).code, 0);
  EXPECT_EQ(console::rowText(2), std::string(80, ' '));
}

TEST_F(CheckMemoryTest, TooLittleMemoryEndsAfterTheMessage) {
  std::int64_t before = fake.nowMicros();
  EXPECT_EQ(expectEnd([] { checkMemory(63999); }).code, 0);
  EXPECT_EQ(fake.nowMicros() - before, 4000000);
  // The message was up during the pause: the fake saw it presented.
  const platform::Screen& shown = fake.lastPresented();
  std::string row2, row3;
  for (int column = 5; column <= 34; ++column) {
    row2 += static_cast<char>(shown.at(column, 2).character);
    row3 += static_cast<char>(shown.at(column, 3).character);
  }
  EXPECT_EQ(row2, panelRow(" Not enough free memory"));
  EXPECT_EQ(row3, panelRow("for operations."));
}

class MessageTextsDialogTest : public testing::LogTest {};

TEST_F(MessageTextsDialogTest, AMissingFileIsNoticedAndAnyKeyGoesOn) {
  fake.pressKey('x');
  messageTextsDialog();
  auto panelRow = [](std::string text) { return text + std::string(33 - text.size(), ' '); };
  EXPECT_EQ(console::rowText(2, 5, 37), panelRow("  FILE \"Texts.lst\" IS NOT FOUND"));
  EXPECT_EQ(console::rowText(3, 5, 37), panelRow("  (needed only for  CW sending)"));
  EXPECT_EQ(console::rowText(4, 5, 37), panelRow("  OK ?    Any key to continue,"));
  EXPECT_EQ(console::rowText(5, 5, 37), panelRow("          \"Alt+X\" to EXIT..."));
  EXPECT_EQ(console::attributeAt(5, 2), 0x1F);
  EXPECT_EQ(console::attributeAt(5, 4), 0x07);
  for (int number = 1; number <= cw::kMessageCount; ++number)
    EXPECT_EQ(cw::messageText(number), " ");
  int beeps = 0;
  for (const auto& tone : fake.tones()) beeps += tone.hertz == 600;
  EXPECT_EQ(beeps, 2);
  EXPECT_EQ(fake.keysLeft(), 0u);

  // With the file there, nothing is shown and no key is read.
  testing::resetAllState();
  writeFile("Texts.lst", "F1: TEST\r\n");
  fake.pressKey('x');
  messageTextsDialog();
  EXPECT_EQ(cw::messageText(1), "TEST");
  EXPECT_EQ(console::rowText(2), std::string(80, ' '));
  EXPECT_EQ(fake.keysLeft(), 1u);
}

TEST_F(MessageTextsDialogTest, AltXAtTheNoticeEndsTheProgram) {
  fake.pressExtended(keys::kF1);  // an extended key other than Alt+X goes on
  messageTextsDialog();
  fake.pressExtended(keys::kAltX);
  EXPECT_EQ(expectEnd([] { messageTextsDialog(); }).code, 0);
  EXPECT_EQ(console::rowText(2), std::string(80, ' '));
  EXPECT_EQ(console::attributeAt(1, 1), 0x07);
}

class SentNumberDialogTest : public testing::LogTest {};

TEST_F(SentNumberDialogTest, OffersTheNumberWithoutItsPadding) {
  state.sentNumberText = "017 ";
  fake.pressKey(13);
  sentNumberDialog();
  EXPECT_EQ(state.sentNumberText.view(), "017");
  EXPECT_EQ(state.sentNumber, 17);
}

TEST_F(SentNumberDialogTest, ClearedAndRetypedNumberIsTaken) {
  struct Case {
    const char* typed;
    const char* text;
    int number;
  };
  const Case cases[] = {{"25", "25", 25}, {"9999", "9999", 9999}, {"12345", "1234", 1234},
                        {"0", "0", 0},    {"a7b", "7", 7},        {"007", "007", 7}};
  for (const Case& c : cases) {
    state.sentNumberText = "001";
    fake.pressKey(keys::kEsc);
    fake.typeText(c.typed);
    fake.pressKey(13);
    sentNumberDialog();
    EXPECT_EQ(state.sentNumberText.view(), c.text) << c.typed;
    EXPECT_EQ(state.sentNumber, c.number) << c.typed;
  }
}

class SoundDialogTest : public testing::LogTest {
 protected:
  void press(const std::vector<int>& script) {
    // Positive: a character; negative: an extended key's scan code.
    for (int key : script) {
      if (key < 0) {
        fake.pressExtended(static_cast<std::uint8_t>(-key));
      } else {
        fake.pressKey(static_cast<std::uint8_t>(key));
      }
    }
  }
};

TEST_F(SoundDialogTest, ArrowsChooseAndEnterTakesTheChoice) {
  struct Case {
    const char* name;
    std::vector<int> keys;
    bool soundOn;
  };
  const Case cases[] = {
      {"Enter", {13}, true},
      {"Right", {-keys::kRight, 13}, false},
      {"Down", {-keys::kDown, 13}, false},
      {"End", {-keys::kEnd, 13}, false},
      {"PgDn", {-keys::kPgDn, 13}, false},
      {"RightLeft", {-keys::kRight, -keys::kLeft, 13}, true},
      {"RightHome", {-keys::kRight, -keys::kHome, 13}, true},
      {"RightUp", {-keys::kRight, -keys::kUp, 13}, true},
      {"RightPgUp", {-keys::kRight, -keys::kPgUp, 13}, true},
      {"OtherKeysDoNothing", {-keys::kRight, 'y', ' ', 27, -keys::kF1, -keys::kIns, 13}, false},
  };
  for (const Case& c : cases) {
    state.soundOn = !c.soundOn;  // the dialog starts at ON whatever the switch was
    press(c.keys);
    soundDialog();
    EXPECT_EQ(state.soundOn, c.soundOn) << c.name;
    EXPECT_EQ(fake.keysLeft(), 0u) << c.name;
  }
}

TEST_F(SoundDialogTest, ShowsTheChoiceBesideItsLabel) {
  EXPECT_THROW(soundDialog(), platform::ScriptExhausted);
  EXPECT_EQ(console::rowText(3, 36, 42), "SOUND: ");
  EXPECT_EQ(console::characterAt(43, 3), 25);
  EXPECT_EQ(console::characterAt(44, 3), 24);
  EXPECT_EQ(console::attributeAt(36, 3), 0x17);
  EXPECT_EQ(console::rowText(3, 46, 49), " ON ");
  EXPECT_EQ(console::attributeAt(46, 3), 0x47);
  EXPECT_EQ(console::attributeAt(45, 3), 0x11);
  EXPECT_EQ(console::whereX() + console::console.windowLeft - 1, 45);

  testing::resetAllState();
  fake.pressExtended(keys::kRight);
  EXPECT_THROW(soundDialog(), platform::ScriptExhausted);
  EXPECT_EQ(console::rowText(3, 46, 50), " OFF ");
  EXPECT_EQ(console::attributeAt(46, 3), 0x17);
  EXPECT_EQ(console::attributeAt(50, 3), 0x17);
}

TEST_F(SoundDialogTest, AltXEndsTheProgram) {
  fake.pressExtended(keys::kAltX);
  EXPECT_EQ(expectEnd([] { soundDialog(); }).code, 0);
}

}  // namespace
}  // namespace kori::ui
