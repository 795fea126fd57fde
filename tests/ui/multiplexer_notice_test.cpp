// SPDX-License-Identifier: GPL-3.0-or-later
// The notice for a multiplexer that passes Esc joined with the next key, on
// the fake platform's scripted tmux and screen.
#include "ui/multiplexer_notice.h"

#include <string>
#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "support/program_fixture.h"

namespace kori::ui {
namespace {

using platform::Multiplexer;

class MultiplexerNoticeTest : public testing::ProgramTest {
 protected:
  std::string screenText() const {
    std::string text;
    for (int row = 1; row <= 25; ++row) text += console::rowText(row) + "\n";
    return text;
  }
};

TEST_F(MultiplexerNoticeTest, NamesTheSettingToChangeAndWaitsForAKey) {
  const struct {
    const char* name;
    Multiplexer multiplexer;
    std::vector<std::string> named;  // empty: no notice
  } cases[] = {
      {"tmux's default escape-time", {500, false}, {"set -s escape-time 10", "500 ms"}},
      {"tmux just above the escape delay", {26, false}, {"set -s escape-time 10"}},
      {"tmux at the escape delay", {25, false}, {}},
      {"tmux already set", {10, false}, {}},
      {"tmux gave no answer", {-1, false}, {}},
      {"screen", {-1, true}, {"maptimeout 5"}},
      {"screen inside a tmux that is set", {10, true}, {"maptimeout 5"}},
      {"both join keys", {500, true}, {"set -s escape-time 10", "maptimeout 5"}},
      {"no multiplexer", {-1, false}, {}},
  };
  for (const auto& c : cases) {
    console::resetScreen();
    fake.setMultiplexer(c.multiplexer);
    fake.pressKey('x');
    multiplexerNotice();
    bool shown = !c.named.empty();
    EXPECT_EQ(multiplexerJoinsKeys(), shown) << c.name;
    EXPECT_EQ(fake.keysLeft(), shown ? 0u : 1u) << c.name << ": waits for a key";
    std::string screen = screenText();
    for (const std::string& text : c.named)
      EXPECT_NE(screen.find(text), std::string::npos) << c.name << "\n" << screen;
    if (shown) {
      EXPECT_NE(screen.find("Alt+K asks for Enter"), std::string::npos) << c.name;
      EXPECT_NE(screen.find("Any key to continue"), std::string::npos) << c.name;
    } else {
      EXPECT_EQ(screen.find_first_not_of(" \n"), std::string::npos) << c.name << ": drew nothing";
    }
    while (fake.keysLeft() > 0) console::readKey();
  }
}

TEST_F(MultiplexerNoticeTest, EveryLineFitsItsPanel) {
  for (const std::string& line : multiplexerNoticeLines({500, true}))
    EXPECT_LE(line.size() + 1, 75u) << line;  // one blank before it, none in the last column
}

TEST_F(MultiplexerNoticeTest, AnExtendedKeyIsTakenWhole) {
  fake.setMultiplexer({500, false});
  fake.pressExtended(59);
  multiplexerNotice();
  EXPECT_EQ(fake.keysLeft(), 0u);
  EXPECT_FALSE(console::keyPressed()) << "its scan code was left for the next prompt";
}

}  // namespace
}  // namespace kori::ui
