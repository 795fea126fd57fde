// SPDX-License-Identifier: GPL-3.0-or-later
// The keyer's speed and the sidetone's state on row 1 of the main screen,
// redrawn at once by every key that changes them: on the main screen, while
// a message is sent, in the keyboard sender and in the automatic CQ's pause.
#include <string>

#include "cw/messages.h"
#include "cw/morse.h"
#include "platform/keys.h"
#include "ui/entry_fixture.h"
#include "ui/keyer_state_display.h"

namespace kori::app {

using contest::state;
using namespace ui;

namespace {

namespace keys = platform::keys;

constexpr std::uint8_t kCtrlS = keys::kCtrlS;

// Columns 41..64 of row 1 as they should read: the speed from the left, the
// sound's word ending before the last cell.
std::string keyerRow(const std::string& speed, const std::string& sound) {
  std::string row = speed;
  row.resize(23 - sound.size(), ' ');
  return row + sound + " ";
}

class KeyerStateTest : public EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    cw::initMorseTable();
  }
  static std::string shown() { return console::rowText(1, 41, 64); }
};

TEST_F(KeyerStateTest, SpeedAndHalfBaudTexts) {
  struct Case {
    std::uint16_t dotLength;
    bool halfBaud;
    const char* text;
  };
  const Case cases[] = {
      {30, false, "40 WPM 30 ms"},     {43, false, "28 WPM 43 ms"},
      {22, false, "55 WPM 22 ms"},     {96, false, "13 WPM 96 ms"},
      {196, false, "6 WPM 196 ms"},    {30, true, "40/60 WPM 30 ms"},
      {26, true, "46/71 WPM 26 ms"},   {20, true, "60/92 WPM 20 ms"},
      {100, true, "12/18 WPM 100 ms"},  // the widest text
  };
  for (const Case& c : cases)
    EXPECT_EQ(keyerSpeedText(c.dotLength, c.halfBaud), c.text) << c.dotLength;
}

TEST_F(KeyerStateTest, MainScreenKeysRedrawItAtOnce) {
  EXPECT_EQ(shown(), keyerRow("40 WPM 30 ms", "SOUND"));  // as the screen is drawn
  EXPECT_EQ(console::attributeAt(59, 1), 0x17);
  struct Step {
    K key;
    const char* speed;
    const char* sound;
  };
  const Step steps[] = {
      {K::ext(keys::kUp), "46 WPM 26 ms", "SOUND"},
      {K::ext(keys::kUp), "55 WPM 22 ms", "SOUND"},
      {K::ext(keys::kUp), "55 WPM 22 ms", "SOUND"},  // the fastest
      {K::ext(keys::kDown), "46 WPM 26 ms", "SOUND"},
      {'*', "46/71 WPM 26 ms", "SOUND"},
      {kCtrlS, "46/71 WPM 26 ms", "MUTE"},
      {'*', "46 WPM 26 ms", "MUTE"},
      {kCtrlS, "46 WPM 26 ms", "SOUND"},
  };
  for (const Step& step : steps) {
    run({step.key});
    EXPECT_EQ(shown(), keyerRow(step.speed, step.sound)) << step.speed << ' ' << step.sound;
  }
  // The half-baud indicator beside it is left as the '*' key drew it.
  EXPECT_EQ(console::rowText(1, 21, 40), std::string(20, ' '));
  EXPECT_EQ(console::rowText(1, 65, 65), "\xC9");  // the title box
}

TEST_F(KeyerStateTest, AMutedSidetoneStandsOutInYellow) {
  run({kCtrlS});
  EXPECT_EQ(console::attributeAt(60, 1), 0x1E);
  EXPECT_EQ(console::attributeAt(41, 1), 0x17);
}

TEST_F(KeyerStateTest, KeysDuringASendRedrawItAndTheFieldKeepsTheCursor) {
  cw::messageTexts.texts[1] = "CQ CQ CQ";
  runText("QQ3");
  press({K::ext(keys::kF1 + 1)});
  press({K::ext(keys::kUp), kCtrlS}, 200000);
  dispatchKey();
  EXPECT_EQ(state.dotLength, 26);
  EXPECT_EQ(shown(), keyerRow("46 WPM 26 ms", "MUTE"));
  // The cursor is back behind the call, as the sending keys leave it.
  EXPECT_EQ(console::console.windowLeft, 17);
  EXPECT_EQ(console::console.windowTop, 23);
  EXPECT_EQ(console::whereX(), 4);
}

TEST_F(KeyerStateTest, TheKeyboardSendersKeysRedrawIt) {
  run({K::ext(keys::kAltK), K::ext(keys::kUp), kCtrlS, '\x1b'});
  EXPECT_EQ(shown(), keyerRow("43 WPM 28 ms", "MUTE"));
}

TEST_F(KeyerStateTest, TheAutomaticCqsPauseKeysRedrawIt) {
  cw::messageTexts.texts[9] = "E";
  press({K::ext(keys::kF10)});
  press({K::ext(keys::kDown), '*'}, 500000);  // in the pause after the call
  press({'\x1b'}, 600000);
  dispatchAll();
  EXPECT_EQ(state.dotLength, 32);
  EXPECT_EQ(shown(), keyerRow("38/57 WPM 32 ms", "SOUND"));
}

}  // namespace
}  // namespace kori::app
