// SPDX-License-Identifier: GPL-3.0-or-later
// The keying-port dialog of start-up and the notice of a port lost later.
#include "ui/port_dialog.h"

#include <vector>

#include "console/console.h"
#include "console/screen.h"
#include "cw/keyer_fixture.h"
#include "cw/messages.h"
#include "platform/keys.h"
#include "ui/bottom_notice.h"
#include "ui/key_line_notice.h"

namespace kori::ui {
namespace {

using cw::KeyerTest;
using platform::LineState;
namespace keys = platform::keys;

class PortDialogTest : public KeyerTest {};

TEST_F(PortDialogTest, KeysMoveTheHighlightWithoutWrappingAndEnterChooses) {
  struct Case {
    int start;
    std::vector<std::uint8_t> scanCodes;
    int chosen;
  };
  const Case cases[] = {
      {1, {keys::kUp}, 1},
      {6, {keys::kDown}, 6},
      {1, {keys::kDown, keys::kDown}, 3},
      {3, {keys::kUp}, 2},
      {5, {keys::kDown, keys::kDown, keys::kDown}, 6},
      {3, {keys::kHome}, 1},
      {3, {keys::kPgUp}, 1},
      {3, {keys::kCtrlHome}, 1},
      {3, {keys::kCtrlPgUp}, 1},
      {2, {keys::kEnd}, 6},
      {2, {keys::kPgDn}, 6},
      {2, {keys::kCtrlEnd}, 6},
      {2, {keys::kCtrlPgDn}, 6},
      {4, {keys::kLeft, keys::kRight, keys::kF1, keys::kAltX}, 4},
  };
  for (const Case& c : cases) {
    contest::state.portChoice = static_cast<std::uint8_t>(c.start);
    for (std::uint8_t scanCode : c.scanCodes) fake.pressExtended(scanCode);
    fake.pressKey(keys::kEnter);
    ui::chooseKeyPort();
    EXPECT_EQ(contest::state.portChoice, c.chosen) << "from " << c.start;
    EXPECT_EQ(fake.openedPort(), c.chosen) << "from " << c.start;
  }
}

TEST_F(PortDialogTest, EscAndOtherCharactersAreIgnored) {
  contest::state.portChoice = 2;
  fake.typeText(
      "\x1b"
      "x1 \t");
  fake.pressKey(keys::kEnter);
  ui::chooseKeyPort();
  EXPECT_EQ(contest::state.portChoice, 2);
  EXPECT_EQ(fake.keysLeft(), 0u);
}

TEST_F(PortDialogTest, DrawsTheSixChoicesWithTheHighlightInRed) {
  contest::state.portChoice = 5;
  fake.pressKey(keys::kEnter);
  ui::chooseKeyPort();
  EXPECT_EQ(console::rowText(5, 36, 45), "CW  PORT: ");
  const char* labels[] = {" COM1", " COM2", " COM3", " COM4", " LPT1", " LPT2"};
  for (int item = 1; item <= 6; ++item) {
    EXPECT_EQ(console::rowText(5 + item, 37, 42), std::string(labels[item - 1]) + " ");
    EXPECT_EQ(console::attributeAt(38, 5 + item), item == 5 ? 0x47 : 0x71) << item;
    EXPECT_EQ(console::attributeAt(60, 5 + item), 0x11) << item;  // the blank blue area
  }
  // The cursor waits parked beside the list.
  EXPECT_EQ(fake.lastPresented().cursorColumn, 45);
  EXPECT_EQ(fake.lastPresented().cursorRow, 11);
}

TEST_F(PortDialogTest, TheRowsBelowTellWhereTheHighlightedChoiceLeads) {
  fake.setPort(1, {"/dev/ttyUSB0", true, ""});
  fake.setPort(2, {"/dev/ttyS1", false, "no permission: join the group dialout"});
  contest::state.portChoice = 1;
  fake.pressExtended(keys::kDown);
  fake.pressKey(keys::kEnter);
  ui::chooseKeyPort();
  EXPECT_NE(console::rowText(12).find("/dev/ttyS1 not available"), std::string::npos)
      << console::rowText(12);
  EXPECT_NE(console::rowText(13).find("no permission: join the group dialout"), std::string::npos);

  contest::state.portChoice = 1;
  fake.pressKey(keys::kEnter);
  ui::chooseKeyPort();
  EXPECT_NE(console::rowText(12).find("/dev/ttyUSB0"), std::string::npos);
  EXPECT_EQ(console::rowText(12).find("not available"), std::string::npos);
  EXPECT_EQ(console::rowText(13), std::string(80, ' '));
}

std::string trimmed(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

TEST_F(PortDialogTest, AKeyerThatTakesTextIsNamedOnItsRowAndLongNamesStayOnIt) {
  const std::string byPath = "/dev/serial/by-path/pci-0000:00:14.0-usb-0:2:1.0-port0";
  struct Case {
    platform::PortDescription description;
    const char* row12;
  };
  const Case cases[] = {
      {{"cwdaemon at 127.0.0.1 port 6789", true, ""}, "cwdaemon at 127.0.0.1 port 6789"},
      {{"hamlib model 1", false, "hamlib does not know model 1"}, "hamlib model 1 not available"},
      {{"Winkeyer on " + byPath, false, "missing"},
       "Winkeyer on /dev/serial/by-path..i-0000:00:14.0-usb-0:2:1.0-port0 not available"},
      {{"hamlib model 3073 on " + byPath + " at 19200 baud", false,
        "no permission (join group dialout); Ports.lst line 4 ignored; Ports.lst line 5 ignored; "
        "Ports.lst line 6 ignored"},
       "hamlib model 3073 on /dev/seria..-usb-0:2:1.0-port0 at 19200 baud not available"},
  };
  for (const Case& c : cases) {
    fake.setPort(3, c.description);
    contest::state.portChoice = 3;
    fake.pressKey(keys::kEnter);
    ui::chooseKeyPort();
    EXPECT_EQ(trimmed(console::rowText(12)), c.row12);
    std::string reason = trimmed(console::rowText(13));
    EXPECT_EQ(reason.empty(), c.description.available);
    EXPECT_LE(reason.size(), 79u);
    EXPECT_EQ(reason.substr(0, 10), c.description.reason.substr(0, 10));
    EXPECT_EQ(console::rowText(11, 37, 42), " LPT2 ") << "the list stays where it was";
  }
}

TEST_F(PortDialogTest, TheChosenPortIsOpenedAndLeftIdle) {
  for (int choice : {2, 4, 5, 6}) {
    fake.clearRecords();
    contest::state.portChoice = static_cast<std::uint8_t>(choice);
    fake.pressKey(keys::kEnter);
    ui::chooseKeyPort();
    EXPECT_EQ(fake.openedPort(), choice);
    ASSERT_EQ(fake.lineChanges().size(), 1u) << choice;
    EXPECT_EQ(fake.lineChanges()[0].state, LineState::Idle) << choice;
  }
}

class PortNoticeTest : public KeyerTest {};

TEST_F(PortNoticeTest, ALostPortIsShownOnceOnTheBottomRowAfterTheTransmission) {
  fake.losePort("COM1 lost: I/O error");
  send("E");
  EXPECT_EQ(console::rowText(25, 19, 38), "COM1 lost: I/O error");
  EXPECT_EQ(console::attributeAt(19, 25), 0x1E);

  console::openPanel(19, 25, 51, 25, 1, 7);
  send("E");
  EXPECT_EQ(console::rowText(25, 19, 38), std::string(20, ' '));
}

TEST_F(PortNoticeTest, TheNoticeLeavesTheWindowInUseAsItWas) {
  console::openPanel(17, 23, 29, 23, 1, 15);
  console::gotoXY(3, 1);
  fake.losePort("COM1 lost: I/O error");
  ui::showPortNotice();
  EXPECT_EQ(console::console.windowLeft, 17);
  EXPECT_EQ(console::console.windowTop, 23);
  EXPECT_EQ(console::whereX(), 3);
  EXPECT_EQ(console::console.textColor, 15);
  EXPECT_EQ(console::rowText(25, 19, 38), "COM1 lost: I/O error");
}

// Row 25 has 32 cells: what happened and why come first, the target gives
// way to them, shortened in its middle.
TEST(KeyLineNoticeTextTest, TheReasonComesFirstAndTheTargetIsShortenedToFit) {
  struct Case {
    platform::PortNotice notice;
    const char* shown;
  };
  const Case cases[] = {
      {{"Key line lost", "", "/dev/ttyUSB0"}, "Key line lost: /dev/ttyUSB0"},
      {{"Key line lost", "", "cwdaemon at 127.0.0.1 port 6789"},
       "Key line lost: cwdaemo..ort 6789"},
      {{"Key line back", "", "cwdaemon at 127.0.0.1 port 6789"},
       "Key line back: cwdaemo..ort 6789"},
      {{"Key line not available", "busy", "Winkeyer on /dev/ttyUSB0"},
       "Key line not available: busy"},
      {{"Key line not available", "refused (is cwdaemon running?)", "cwdaemon at ::1 port 6789"},
       "Key line not available: refused "},
      {{"COM1 lost: I/O error", "", ""}, "COM1 lost: I/O error"},
  };
  for (const Case& c : cases) {
    std::string shown = keyLineNoticeText(c.notice, kBottomNoticeWidth);
    EXPECT_EQ(shown, c.shown) << c.notice.text();
    EXPECT_LE(shown.size(), kBottomNoticeWidth);
  }
  // The whole notice where the room allows it.
  platform::PortNotice wide{"Key line back", "", "cwdaemon at 127.0.0.1 port 6789"};
  EXPECT_EQ(keyLineNoticeText(wide, 80), "Key line back: cwdaemon at 127.0.0.1 port 6789");
}

}  // namespace
}  // namespace kori::ui
