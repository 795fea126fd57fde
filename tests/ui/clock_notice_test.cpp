// SPDX-License-Identifier: GPL-3.0-or-later
// The notice on the bottom row while the PC clock cannot be trusted, as the
// main screen's clock checks it on the fake platform.
#include "ui/clock_notice.h"

#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "ui/entry_fixture.h"
#include "ui/port_dialog.h"

namespace kori::ui {
namespace {

constexpr std::int64_t kSecond = 1000000;
constexpr std::uint8_t kYellowOnBlue = 0x1E;
const std::string kBlankNotice(33, ' ');

TEST(ClockNoticeTextTest, SaysWhatIsWrongInOneShortLine) {
  const struct {
    platform::ClockSync sync;
    const char* text;
  } cases[] = {
      {{true, 0}, ""},
      {{true, 1000000}, ""},  // a second off is still the right minute
      {{true, 1000001}, "Clock off by up to 1.0 s"},
      {{true, 2500000}, "Clock off by up to 2.5 s"},
      {{true, 16000000}, "Clock off by up to 16.0 s"},
      {{true, INT64_MAX}, "Clock off by up to 999.9 s"},
      {{false, 0}, "Clock not synchronised"},
      {{false, 16000000}, "Clock not synchronised"},
  };
  for (const auto& c : cases) {
    std::string text = clockNoticeText(c.sync);
    EXPECT_EQ(text, c.text);
    EXPECT_LE(text.size(), 32u);
  }
}

class ClockNoticeTest : public EntryTest {
 protected:
  // Lets the main screen idle on for a while with the entry in hand.
  void idleFor(std::int64_t seconds) {
    fake.setIdleUntil(fake.nowMicros() + seconds * kSecond);
    EXPECT_THROW(dispatchKey(), platform::ScriptExhausted);
  }
  static std::string notice() { return console::rowText(25, 19, 51); }
  static std::string padded(std::string text) {
    text.resize(33, ' ');
    return text;
  }
};

TEST_F(ClockNoticeTest, EachClockStateShowsAsItIsFoundOnTheMainScreen) {
  const struct {
    const char* what;
    platform::ClockSync sync;
    const char* notice;
  } cases[] = {
      {"synchronised", {true, 20000}, ""},
      {"unsynchronised", {false, 16000000}, "Clock not synchronised"},
      {"drifting", {true, 2500000}, "Clock off by up to 2.5 s"},
  };
  for (const auto& c : cases) {
    testing::resetAllState();
    ui::drawMainScreen();
    clearEntry();
    fake.setClockSync(c.sync);
    runText("QQ3A");
    idleFor(2);
    EXPECT_EQ(notice(), padded(c.notice)) << c.what;
    if (*c.notice != 0) {
      EXPECT_EQ(console::attributeAt(19, 25), kYellowOnBlue) << c.what;
    }
    EXPECT_EQ(console::rowText(25, 4, 17), "Alt+H for HELP") << c.what;
    // The entry goes on: the cursor stays in the call field.
    EXPECT_EQ(fake.lastPresented().cursorRow, 23) << c.what;
    EXPECT_EQ(fake.lastPresented().cursorColumn, 21) << c.what;
  }
}

TEST_F(ClockNoticeTest, TheClockIsLookedAtAgainEveryFiveMinutes) {
  idleFor(2);
  EXPECT_EQ(notice(), kBlankNotice);
  fake.setClockSync({false, 0});
  idleFor(4 * 60);
  EXPECT_EQ(notice(), kBlankNotice) << "not yet due";
  idleFor(60);
  EXPECT_EQ(notice(), padded("Clock not synchronised"));
  fake.setClockSync({true, 3000000});
  idleFor(5 * 60);
  EXPECT_EQ(notice(), padded("Clock off by up to 3.0 s"));
  fake.setClockSync({true, 1000});
  idleFor(5 * 60);
  EXPECT_EQ(notice(), kBlankNotice) << "cleared once the clock is in step again";
}

TEST_F(ClockNoticeTest, ThePortNoticeStaysUntilTheClockChangesAgain) {
  fake.setClockSync({false, 0});
  idleFor(2);
  fake.losePort("Keying port lost: /dev/ttyUSB0");
  showPortNotice();
  idleFor(5 * 60);  // the same clock state: the later notice stays
  EXPECT_EQ(notice(), padded("Keying port lost: /dev/ttyUSB0"));
  fake.setClockSync({true, 0});
  idleFor(5 * 60);  // nothing of the clock's to take away
  EXPECT_EQ(notice(), padded("Keying port lost: /dev/ttyUSB0"));
  fake.setClockSync({true, 5000000});
  idleFor(5 * 60);  // a new clock notice is the later one
  EXPECT_EQ(notice(), padded("Clock off by up to 5.0 s"));
}

TEST_F(ClockNoticeTest, ANoticeAnEditorOfTheBottomRowBlankedComesBack) {
  fake.setClockSync({false, 0});
  idleFor(2);
  console::openPanel(30, 25, 55, 25, 1, 15);  // as the PTT delay editor leaves it
  idleFor(5 * 60);
  EXPECT_EQ(notice(), padded("Clock not synchronised"));
}

}  // namespace
}  // namespace kori::ui
