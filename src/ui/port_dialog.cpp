#include "ui/port_dialog.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "cw/keyer.h"
#include "platform/keys.h"
#include "platform/platform.h"

namespace kori::ui {
namespace {

constexpr int kFirstChoice = 1;
constexpr int kLastChoice = 6;

// Rows 12 and 13 of the dialog's blue area tell where the highlighted choice
// leads, looked up without opening the device (opening a serial port raises RTS).
void showPortTarget(int choice) {
  platform::PortDescription description = platform::current().describePort(choice);
  std::string first = description.target;
  std::string availability = description.available ? "" : " not available";
  std::size_t firstWidth = first.size() + availability.size();
  int firstColumn = std::max(1, 40 - static_cast<int>(firstWidth) / 2);
  console::openPanel(1, 12, 80, 13, 1, 7);
  console::gotoXY(firstColumn, 1);
  console::writeText(first.substr(0, static_cast<std::size_t>(80 - firstColumn + 1)));
  console::setTextColor(14);
  if (console::whereY() == 1)
    console::writeText(
        availability.substr(0, static_cast<std::size_t>(std::max(0, 80 - console::whereX()))));
  if (!description.available && !description.reason.empty()) {
    std::string reason = description.reason.substr(0, 79);
    console::setTextColor(7);
    console::gotoXY(std::max(1, 40 - static_cast<int>(reason.size()) / 2), 2);
    console::writeText(reason);
  }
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

// The highlight after an extended key; keys without a move leave it.
int movedHighlight(int highlighted, std::uint8_t scanCode) {
  namespace keys = platform::keys;
  switch (scanCode) {
    case keys::kUp:
      return std::max(kFirstChoice, highlighted - 1);
    case keys::kDown:
      return std::min(kLastChoice, highlighted + 1);
    case keys::kHome:
    case keys::kPgUp:
    case keys::kCtrlHome:
    case keys::kCtrlPgUp:
      return kFirstChoice;
    case keys::kEnd:
    case keys::kPgDn:
    case keys::kCtrlEnd:
    case keys::kCtrlPgDn:
      return kLastChoice;
    default:
      return highlighted;
  }
}

}  // namespace

void chooseKeyPort() {
  console::openPanel(1, 6, 80, 13, 1, 1);
  console::openPanel(36, 5, 45, 5, 1, 7);
  console::writeText("CW  PORT:");
  int highlighted = std::clamp<int>(contest::state.portChoice, kFirstChoice, kLastChoice);
  for (;;) {
    drawPortChoices(highlighted);
    std::uint8_t key = console::readKey();
    if (key == platform::keys::kEnter) break;
    if (key == 0) highlighted = movedHighlight(highlighted, console::readKey());
  }
  contest::state.portChoice = static_cast<std::uint8_t>(highlighted);
  cw::openKeyer(highlighted);
}

void showPortNotice() {
  std::string notice = platform::current().takePortNotice();
  if (notice.empty()) return;
  // Drawn beside the help hint without disturbing the window in use.
  console::ConsoleState saved = console::console;
  console::openPanel(19, 25, 51, 25, 1, 14);
  console::writeText(notice.substr(0, 32));
  saved.screen = console::console.screen;
  console::console = saved;
}

}  // namespace kori::ui
