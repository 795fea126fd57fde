#include "app/dispatch.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "cw/messages.h"
#include "platform/keys.h"
#include "ui/entry.h"
#include "ui/keyboard_sender.h"
#include "ui/log_editor.h"
#include "ui/main_screen.h"
#include "ui/message_editor.h"
#include "ui/quit_dialog.h"
#include "ui/sending_keys.h"

namespace kori::app {

using contest::state;

using contest::entryCycle;
using ui::editEntryKey;
using ui::EntryCommand;
using ui::stepSentNumber;
using ui::toggleField;
using ui::updateClock;
namespace {

namespace keys = platform::keys;

// Message texts by their number: 1..10 F1..F10, 11 Ins, 12 '+', 13 '-', 14 '\'.
constexpr int kInsMessage = 11, kThanksMessage = 12, kDeMessage = 13, kBackslashMessage = 14;

void sendMessage(std::string_view text) { cw::sendMessage(text, ui::sendingHost()); }

void sendMessageNumber(int number) { sendMessage(cw::messageTexts.texts[number - 1].view()); }

bool bothFieldsFilled() { return !state.callField.empty() && !state.rcvdField.empty(); }

void requestCommit() {
  entryCycle.commitRequested = true;
  state.entryReset = true;
}

// Character keys.

void toggleSound(char) { state.soundOn = !state.soundOn; }

void editField(char key) { editEntryKey(key); }

void enterKey(char) {
  if (bothFieldsFilled()) {
    requestCommit();
  } else {
    toggleField();
  }
}

void switchField(char) { toggleField(); }

void askCallAgain(char) {
  sendMessage(state.callField.str() + "?");
  entryCycle.activeField = 1;
  entryCycle.cursorPos = static_cast<std::uint8_t>(state.callField.size() + 1);
}

void toggleHalfBaud(char) {
  console::openPanel(21, 1, 40, 1, 1, 7);
  if (state.halfBaud) {
    state.halfBaud = false;
  } else if (state.cwKeysEnabled) {
    state.halfBaud = true;
    console::writeText("+ Half-baud CW");
  }
}

void sendThanks(char) {
  sendMessageNumber(kThanksMessage);
  // Esc during the thanks keeps the QSO open.
  if (bothFieldsFilled() && !cw::sending.sendAborted) requestCommit();
}

void sendDe(char) { sendMessageNumber(kDeMessage); }

void sendBackslashMessage(char) { sendMessageNumber(kBackslashMessage); }

struct CharacterBinding {
  std::string_view keys;
  void (*run)(char key);
};

constexpr CharacterBinding kCharacterKeys[] = {
    {"\x13", toggleSound},
    {"\b\x1b"
     "0123456789?/ABCDEFGHIJKLMNOPQRSTUVWXYZ",
     editField},
    {"\r", enterKey},
    {"\t ", switchField},
    {"\",", askCallAgain},
    {"*", toggleHalfBaud},
    {"+=", sendThanks},
    {"-_", sendDe},
    {"\\|", sendBackslashMessage},
};

// Extended keys.

void dropQso(std::uint8_t) { state.entryReset = true; }

void editLogKey(std::uint8_t) {
  if (state.qsoCount == 0) return;
  ui::editLog();
  state.entryReset = true;
}

void showTourPanels() {
  ui::showTourMultipliers();
  ui::showResults();
}

void editTexts(std::uint8_t) {
  state.helpShown = false;
  ui::editMessages();
  showTourPanels();
}

void autoCqPause(std::uint8_t) { ui::editAutoCqPause(); }

void toggleHelp(std::uint8_t) {
  if (state.helpShown) {
    state.helpShown = false;
    showTourPanels();
  } else {
    state.helpShown = true;
    ui::showHelp();
  }
}

void keyboardSender(std::uint8_t) { ui::keyboardSender(); }

void pttDelay(std::uint8_t) { ui::editPttDelay(); }

void quit(std::uint8_t) { ui::quitDialog(); }

void toggleCwKeys(std::uint8_t) { ui::setCwKeysHeader(!state.cwKeysEnabled); }

void sendFkeyMessage(std::uint8_t scanCode) { sendMessageNumber(scanCode - keys::kF1 + 1); }

void autoCq(std::uint8_t) { ui::autoCq(); }

void cursorHome(std::uint8_t) { entryCycle.cursorPos = 1; }

void faster(std::uint8_t) {
  if (state.dotLength > contest::kFastestDot) state.dotLength -= contest::kSpeedStep;
}

void slower(std::uint8_t) {
  if (state.dotLength < contest::kSlowestDot) state.dotLength += contest::kSpeedStep;
}

void sentNumberUp(std::uint8_t) {
  if (state.sentNumber < contest::kLastSentNumber) stepSentNumber(+1);
}

void sentNumberDown(std::uint8_t) {
  if (state.sentNumber > 1) stepSentNumber(-1);
}

void cursorLeft(std::uint8_t) {
  if (entryCycle.cursorPos > 1) --entryCycle.cursorPos;
}

void cursorRight(std::uint8_t) { editEntryKey(EntryCommand::Right); }

void cursorEnd(std::uint8_t) { editEntryKey(EntryCommand::End); }

void deleteKey(std::uint8_t) { editEntryKey(EntryCommand::Del); }

void sendCallAndNumber(std::uint8_t) {
  sendMessageNumber(kInsMessage);
  if (entryCycle.activeField == 1) {
    entryCycle.activeField = 2;
    entryCycle.cursorPos = static_cast<std::uint8_t>(state.rcvdField.size() + 1);
  }
}

struct ExtendedBinding {
  std::uint8_t first, last;  // scan codes
  void (*run)(std::uint8_t scanCode);
};

constexpr ExtendedBinding kExtendedKeys[] = {
    {keys::kAltW, keys::kAltW, dropQso},
    {keys::kAltE, keys::kAltE, editLogKey},
    {keys::kAltT, keys::kAltT, editTexts},
    {keys::kAltA, keys::kAltA, autoCqPause},
    {keys::kAltH, keys::kAltH, toggleHelp},
    {keys::kAltK, keys::kAltK, keyboardSender},
    {keys::kAltL, keys::kAltL, pttDelay},
    {keys::kAltX, keys::kAltX, quit},
    {keys::kAltC, keys::kAltC, toggleCwKeys},
    {keys::kF1, keys::kF1 + 8, sendFkeyMessage},
    {keys::kF10, keys::kF10, autoCq},
    {keys::kHome, keys::kHome, cursorHome},
    {keys::kUp, keys::kUp, faster},
    {keys::kPgUp, keys::kPgUp, sentNumberUp},
    {keys::kLeft, keys::kLeft, cursorLeft},
    {keys::kRight, keys::kRight, cursorRight},
    {keys::kEnd, keys::kEnd, cursorEnd},
    {keys::kDown, keys::kDown, slower},
    {keys::kPgDn, keys::kPgDn, sentNumberDown},
    {keys::kIns, keys::kIns, sendCallAndNumber},
    {keys::kDel, keys::kDel, deleteKey},
};

void runCharacterKey(char key) {
  key = keys::upperCase(static_cast<std::uint8_t>(key));
  for (const CharacterBinding& binding : kCharacterKeys) {
    if (binding.keys.find(key) != std::string_view::npos) {
      binding.run(key);
      return;
    }
  }
}

void runExtendedKey(std::uint8_t scanCode) {
  for (const ExtendedBinding& binding : kExtendedKeys) {
    if (scanCode >= binding.first && scanCode <= binding.last) {
      binding.run(scanCode);
      return;
    }
  }
}

std::string clockText(const platform::CivilTime& time) {
  char text[9];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", time.hour, time.minute, time.second);
  return text;
}

// Waits for a key while the clock runs. Instead of polling, it sleeps on the
// keyboard until the next second of the clock begins, so the program wakes
// about once a second while idle and takes a key the moment it arrives.
void idleWait() {
  std::string previous;  // none yet: the first poll counts as a change
  for (;;) {
    platform::CivilTime now = console::utcNow();
    std::string text = clockText(now);
    if (text != previous) {
      updateClock();
      previous = text;
    }
    if (console::keyPressed()) return;
    std::int64_t untilNextSecond = 1000000 - now.microsecond;
    if (console::waitKeyUntil(console::nowMicros() + untilNextSecond)) return;
  }
}

}  // namespace

void dispatchKey() {
  updateClock();
  if (state.pendingMessage > cw::messageTexts.texts.size()) state.pendingMessage = 0;
  if (state.pendingMessage != 0) {
    sendMessageNumber(state.pendingMessage);
    // A key pressed during that message queued the next one: it goes first.
    if (state.pendingMessage != 0) return;
  }
  updateClock();
  idleWait();
  cw::sending.sendAborted = false;
  cw::sending.abortOnAnyKey = false;
  std::uint8_t key = console::readKey();
  if (key == 0) {
    runExtendedKey(console::readKey());
  } else {
    runCharacterKey(static_cast<char>(key));
  }
}

}  // namespace kori::app
