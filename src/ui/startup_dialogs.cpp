#include "ui/startup_dialogs.h"

#include <algorithm>
#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "platform/keys.h"
#include "scoring/entity_table.h"
#include "ui/log_messages.h"
#include "ui/port_dialog.h"

namespace kori::ui {
namespace {

using contest::state;

namespace keys = platform::keys;

[[noreturn]] void leave() {
  console::resetScreen();
  base::endProgram(0);
}

// The sidetone choice by extended key; Enter ends the dialog.
enum class SoundKey { None, On, Off };

SoundKey soundKeyFor(std::uint8_t scanCode) {
  switch (scanCode) {
    case keys::kHome:
    case keys::kUp:
    case keys::kPgUp:
    case keys::kLeft:
      return SoundKey::On;
    case keys::kRight:
    case keys::kEnd:
    case keys::kDown:
    case keys::kPgDn:
      return SoundKey::Off;
    default:
      return SoundKey::None;
  }
}

void showSoundChoice(bool on) {
  if (on) {
    console::openPanel(46, 3, 49, 3, 4, 7);
    console::writeText(" ON");
  } else {
    console::openPanel(46, 3, 50, 3, 1, 7);
    console::writeText(" OFF");
  }
  console::openPanel(45, 3, 45, 3, 1, 1);  // the cursor waits beside the choice
}

}  // namespace

void checkMemory() { checkMemory(kFreeMemoryBytes); }

void checkMemory(std::uint32_t largestFreeBlock) {
  console::openPanel(5, 2, 34, 3, 1, 7);
  if (largestFreeBlock < kDupeTableBytes) {
    console::writeText(" Not enough free memory");
    console::writeLine();
    console::writeText("for operations.");
    console::delayMs(4000);
    leave();
  }
  // The dupe table's block is taken; the records share what is left.
  std::uint32_t freeBytes = largestFreeBlock - kDupeTableBytes;
  std::uint32_t capacity = freeBytes / kQsoRecordBytes;
  std::uint32_t shown = capacity / 100 * 100;  // before the limit, so it can exceed 5000
  state.qsoCapacity =
      static_cast<std::uint16_t>(std::min<std::uint32_t>(capacity, kMostQsoRecords));

  console::writeText("    " + std::to_string(freeBytes / 1000) + " kB of free memory");
  console::writeLine();
  console::writeText("   for more than " + std::to_string(shown) + " QSOs!");
  console::openPanel(5, 4, 34, 5, 1, 7);
  console::writeText(" OK ?    Any key to continue,");
  console::writeLine();
  console::writeText("      \"Alt+X\" to EXIT...");

  if (console::readKey() == 0 && console::readKey() == keys::kAltX) leave();
  console::openPanel(2, 2, 34, 5, 1, 7);
}

void ownCallDialog() {
  contest::readConfigFile();
  // Into the panel checkMemory cleared, or the notice of a missing file.
  console::writeLine();
  console::writeText("  OWN CALLSIGN : ");
  console::openPanel(19, 3, 32, 3, 4, 7);
  ShortString<12> callFromSettings = state.ownCall;
  console::editLine(state.ownCall, 12, true);
  scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, state.ownCall);
  if (!(state.ownCall == callFromSettings)) state.sentNumberText = "001";
  loadContestLog();
  sentNumberDialog();
  soundDialog();
  ui::chooseKeyPort();
}

void sentNumberDialog() {
  std::string_view offered = state.sentNumberText.view();
  offered = offered.substr(0, offered.find(' '));
  ShortString<12> text = offered;

  console::openPanel(4, 4, 18, 4, 1, 7);
  console::writeText("SENT NUMBER  :");
  console::openPanel(19, 4, 23, 4, 4, 7);
  console::writeText(" 599");
  console::openPanel(23, 4, 32, 4, 4, 7);
  console::editLine(text, 4, false);

  state.sentNumberText = text;
  unsigned value = 0;
  for (char digit : text.view()) value = value * 10 + static_cast<unsigned>(digit - '0');
  state.sentNumber = static_cast<std::uint16_t>(value);
}

void soundDialog() {
  console::openPanel(36, 3, 45, 3, 1, 7);
  console::writeText("SOUND: \x19\x18");
  bool on = true;  // whatever the switch was before
  for (;;) {
    showSoundChoice(on);
    std::uint8_t key = console::readKey();
    if (key == keys::kEnter) break;
    if (key != 0) continue;
    std::uint8_t scanCode = console::readKey();
    if (scanCode == keys::kAltX) leave();
    SoundKey choice = soundKeyFor(scanCode);
    if (choice != SoundKey::None) on = choice == SoundKey::On;
  }
  state.soundOn = on;
}

}  // namespace kori::ui
