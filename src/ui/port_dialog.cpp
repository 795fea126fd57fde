// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/port_dialog.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/key_table.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/contest_state.h"
#include "cw/keyer.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "ui/bottom_notice.h"
#include "ui/key_line_notice.h"

namespace kori::ui {
namespace {

constexpr int kFirstChoice = 1;
constexpr int kLastChoice = 6;

// Rows 12 and 13 of the dialog's blue area tell where the highlighted choice
// leads, looked up without opening the device (opening a serial port raises
// RTS) or reaching a host; each stays on its row.
void showPortTarget(int choice) {
  constexpr std::size_t kRowWidth = 79;
  platform::PortDescription description = platform::current().describePort(choice);
  std::string availability = description.available ? "" : " not available";
  std::string first = fittedInMiddle(description.target, kRowWidth - availability.size());
  std::size_t firstWidth = first.size() + availability.size();
  int firstColumn = std::max(1, 40 - static_cast<int>(firstWidth) / 2);
  console::openPanel(1, 12, 80, 13, 1, 7);
  console::gotoXY(firstColumn, 1);
  console::writeText(first);
  console::setTextColor(14);
  console::writeText(availability);
  if (!description.available && !description.reason.empty()) {
    std::string reason = fittedInMiddle(description.reason, kRowWidth);
    console::setTextColor(7);
    console::gotoXY(std::max(1, 40 - static_cast<int>(reason.size()) / 2), 2);
    console::writeText(reason);
  }
}

// Opening a keying daemon's port looks its host name up first, which can
// take up to a second: the second row of the target says so meanwhile.
void showLookup(int choice) {
  std::string host = platform::current().describePort(choice).lookup;
  if (host.empty()) return;
  std::string text = fittedInMiddle("Looking up " + host + "...", 79);
  console::openPanel(1, 13, 80, 13, 1, 7);
  console::gotoXY(std::max(1, 40 - static_cast<int>(text.size()) / 2), 1);
  console::writeText(text);
  console::openPanel(45, 11, 45, 11, 1, 1);  // parks the cursor
  console::flush();
}

void drawPortChoices(int highlighted) {
  for (int item = kFirstChoice; item <= kLastChoice; ++item) {
    bool lit = item == highlighted;
    console::openPanel(37, 5 + item, 42, 5 + item, lit ? 4 : 7, lit ? 7 : 1);
    console::writeText(contest::state.portName[item - 1].view());
  }
  showPortTarget(highlighted);
  console::openPanel(45, 11, 45, 11, 1, 1);  // parks the cursor
}

// The port list: Up and Down move the highlight without wrapping, the
// Home and End families go to the ends, Enter takes the highlighted port.
struct PortChoice {
  int highlighted = kFirstChoice;
  bool taken = false;
};

void previousPort(PortChoice& choice, std::uint8_t) {
  choice.highlighted = std::max(kFirstChoice, choice.highlighted - 1);
}
void nextPort(PortChoice& choice, std::uint8_t) {
  choice.highlighted = std::min(kLastChoice, choice.highlighted + 1);
}
void firstPort(PortChoice& choice, std::uint8_t) { choice.highlighted = kFirstChoice; }
void lastPort(PortChoice& choice, std::uint8_t) { choice.highlighted = kLastChoice; }
void takePort(PortChoice& choice, std::uint8_t) { choice.taken = true; }

namespace keys = platform::keys;
using console::onExtended;

constexpr console::KeyBinding<PortChoice> kPortKeys[] = {
    console::onCharacter<PortChoice>(keys::kEnter, takePort),
    onExtended<PortChoice>(keys::kUp, previousPort),
    onExtended<PortChoice>(keys::kDown, nextPort),
    onExtended<PortChoice>(keys::kHome, firstPort),
    onExtended<PortChoice>(keys::kPgUp, firstPort),
    onExtended<PortChoice>(keys::kCtrlHome, firstPort),
    onExtended<PortChoice>(keys::kCtrlPgUp, firstPort),
    onExtended<PortChoice>(keys::kEnd, lastPort),
    onExtended<PortChoice>(keys::kPgDn, lastPort),
    onExtended<PortChoice>(keys::kCtrlEnd, lastPort),
    onExtended<PortChoice>(keys::kCtrlPgDn, lastPort),
};

}  // namespace

void chooseKeyPort() {
  console::openPanel(1, 6, 80, 13, 1, 1);
  console::openPanel(36, 5, 45, 5, 1, 7);
  console::writeText("CW  PORT:");
  PortChoice choice{std::clamp<int>(contest::state.portChoice, kFirstChoice, kLastChoice)};
  while (!choice.taken) {
    drawPortChoices(choice.highlighted);
    console::runKey(kPortKeys, console::readTypedKey(), choice);
  }
  contest::state.portChoice = static_cast<std::uint8_t>(choice.highlighted);
  showLookup(choice.highlighted);
  cw::openKeyer(choice.highlighted);
}

void showPortNotice() {
  platform::PortNotice notice = platform::current().takePortNotice();
  if (notice.empty()) return;
  bottomNotices.show(NoticeKind::KeyLine, keyLineNoticeText(notice, kBottomNoticeWidth));
}

}  // namespace kori::ui
