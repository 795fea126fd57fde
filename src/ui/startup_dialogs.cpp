// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/startup_dialogs.h"

#include <algorithm>
#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/key_table.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "cw/messages.h"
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

// The sidetone dialog: the arrow and paging keys choose, Enter takes it.
struct SoundChoice {
  bool on = true;  // whatever the switch was before
  bool taken = false;
};

void soundOn(SoundChoice& choice, std::uint8_t) { choice.on = true; }
void soundOff(SoundChoice& choice, std::uint8_t) { choice.on = false; }
void takeSound(SoundChoice& choice, std::uint8_t) { choice.taken = true; }
[[noreturn]] void leaveSound(SoundChoice&, std::uint8_t) { leave(); }

using console::onExtended;

constexpr console::KeyBinding<SoundChoice> kSoundKeys[] = {
    console::onCharacter<SoundChoice>(keys::kEnter, takeSound),
    onExtended<SoundChoice>(keys::kAltX, leaveSound),
    onExtended<SoundChoice>(keys::kHome, soundOn),
    onExtended<SoundChoice>(keys::kUp, soundOn),
    onExtended<SoundChoice>(keys::kPgUp, soundOn),
    onExtended<SoundChoice>(keys::kLeft, soundOn),
    onExtended<SoundChoice>(keys::kRight, soundOff),
    onExtended<SoundChoice>(keys::kEnd, soundOff),
    onExtended<SoundChoice>(keys::kDown, soundOff),
    onExtended<SoundChoice>(keys::kPgDn, soundOff),
};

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

void messageTextsDialog() {
  if (cw::loadMessageTexts() != cw::TextsFile::Missing) return;
  console::openPanel(5, 2, 37, 3, 1, 15);
  console::writeText("  FILE \"Texts.lst\" IS NOT FOUND");
  console::writeLine();
  console::writeText("  (needed only for  CW sending)");
  console::openPanel(5, 4, 37, 6, 0, 7);
  console::writeText("  OK ?    Any key to continue,");
  console::writeLine();
  console::writeText("          \"Alt+X\" to EXIT...");
  console::doubleBeep();
  if (console::readKey() == 0 && console::readKey() == keys::kAltX) leave();
}

void ownCallDialog() {
  // Into the panel checkMemory cleared, or the notice of a missing file.
  console::writeLine();
  console::writeText("  OWN CALLSIGN : ");
  editOwnCall();
}

void editOwnCall() {
  console::openPanel(19, 3, 32, 3, 4, 7);
  ShortString<12> callFromSettings = state.ownCall;
  console::editLine(state.ownCall, 12, true);
  scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, state.ownCall);
  // Another station starts its numbers anew, unless its log says otherwise.
  if (!(state.ownCall == callFromSettings)) state.sentNumberText = "001";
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
  SoundChoice choice;
  while (!choice.taken) {
    showSoundChoice(choice.on);
    console::runKey(kSoundKeys, console::readTypedKey(), choice);
  }
  state.soundOn = choice.on;
}

}  // namespace kori::ui
