// SPDX-License-Identifier: GPL-3.0-or-later
// The bottom row's notices: the latest stands, an earlier one comes back when
// it ends, and the bottom-row editors give the row and the frame corner back.
#include "ui/bottom_notice.h"

#include <string>

#include "console/console.h"
#include "platform/keys.h"
#include "ui/clock_notice.h"
#include "ui/entry_fixture.h"
#include "ui/keyboard_sender.h"
#include "ui/main_screen.h"

namespace kori::ui {
namespace {

namespace keys = platform::keys;

class BottomNoticeTest : public EntryTest {
 protected:
  static std::string row() { return console::rowText(25, 19, 51); }
  static std::string padded(std::string text) {
    text.resize(33, ' ');
    return text;
  }
};

TEST_F(BottomNoticeTest, TheLatestStandsAndTheOneBeforeComesBackWhenItEnds) {
  struct Step {
    bool show;  // else clear
    NoticeKind kind;
    const char* text;
    const char* shown;
  };
  const Step steps[] = {
      {true, NoticeKind::Clock, "Clock not synchronised", "Clock not synchronised"},
      {true, NoticeKind::KeyLine, "Keying port lost: /dev/ttyUSB0",
       "Keying port lost: /dev/ttyUSB0"},
      // Told again, the clock's notice keeps its place under the later one.
      {true, NoticeKind::Clock, "Clock not synchronised", "Keying port lost: /dev/ttyUSB0"},
      {false, NoticeKind::KeyLine, "", "Clock not synchronised"},
      {true, NoticeKind::Multiplexer, "tmux joins keys", "tmux joins keys"},
      // A new text is news: it is the latest now.
      {true, NoticeKind::Clock, "Clock off by up to 2.5 s", "Clock off by up to 2.5 s"},
      {false, NoticeKind::Clock, "", "tmux joins keys"},
      {false, NoticeKind::KeyLine, "", "tmux joins keys"},  // none of its own: nothing changes
      {true, NoticeKind::Multiplexer, "", ""},              // an empty text clears
  };
  for (const Step& step : steps) {
    if (step.show) {
      bottomNotices.show(step.kind, step.text);
    } else {
      bottomNotices.clear(step.kind);
    }
    EXPECT_EQ(bottomNotices.shown(), step.shown) << step.text;
    EXPECT_EQ(row(), padded(step.shown)) << step.text;
  }
  EXPECT_EQ(console::rowText(25, 4, 17), "Alt+H for HELP");
}

TEST_F(BottomNoticeTest, TheBottomRowEditorsGiveTheNoticeAndTheFrameCornerBack) {
  const std::string corner = console::rowText(25, 52, 56);
  for (bool help : {false, true}) {
    state.helpShown = help;
    if (help) showHelp();
    const std::string right = console::rowText(25, 52, 78);
    bottomNotices.show(NoticeKind::Clock, "Clock not synchronised");
    fake.pressKey(keys::kEnter);
    editPttDelay();
    EXPECT_EQ(row(), padded("Clock not synchronised")) << help;
    EXPECT_EQ(console::rowText(25, 52, 78), right) << help;
    fake.pressKey(keys::kEnter);
    editAutoCqPause();
    EXPECT_EQ(row(), padded("Clock not synchronised")) << help;
    EXPECT_EQ(console::rowText(25, 52, 78), right) << help;
    EXPECT_EQ(console::attributeAt(53, 25), help ? 0x47 : 0x17) << help;
  }
  EXPECT_EQ(corner, " \xC0\xC4\xC4\xC4");
}

}  // namespace
}  // namespace kori::ui
