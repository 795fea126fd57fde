// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/dispatch.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/key_table.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "cw/keyer.h"
#include "cw/messages.h"
#include "platform/keys.h"
#include "ui/entry.h"
#include "ui/keyboard_sender.h"
#include "ui/keyer_state_display.h"
#include "ui/log_editor.h"
#include "ui/main_screen.h"
#include "ui/message_editor.h"
#include "ui/port_dialog.h"
#include "ui/quit_dialog.h"
#include "ui/run_mode.h"
#include "ui/sending_keys.h"
#include "ui/sent_before.h"
#include "ui/statistics_panel.h"
#include "ui/still_to_work.h"

namespace kori::app {

using contest::state;

using contest::EntryCycle;
using contest::entryCycle;
using ui::editEntryKey;
using ui::EntryCommand;
using ui::sendMessage;
using ui::stepSentNumber;
using ui::toggleField;
using ui::updateClock;
namespace {

namespace keys = platform::keys;

// Message texts by their number: 1..10 F1..F10, 11 Ins, 12 '+', 13 '-', 14 '\'.
constexpr int kExchangeMessage = 2, kOwnCallMessage = 4, kQsoBeforeMessage = 8;
constexpr int kInsMessage = 11, kThanksMessage = 12, kDeMessage = 13, kBackslashMessage = 14;

void sendMessageNumber(int number) { sendMessage(cw::messageText(number)); }

bool bothFieldsFilled() { return !state.callField.empty() && !state.rcvdField.empty(); }

void requestCommit(EntryCycle& cycle) {
  cycle.commitRequested = true;
  state.entryReset = true;
}

// Character keys.

void toggleSound(EntryCycle&, std::uint8_t) { ui::switchSidetone(); }

void editField(EntryCycle&, std::uint8_t key) { editEntryKey(static_cast<char>(key)); }

void runModeEnter(EntryCycle& cycle);

void enterKey(EntryCycle& cycle, std::uint8_t) {
  if (state.runMode != contest::RunMode::Off) {
    runModeEnter(cycle);
  } else if (bothFieldsFilled()) {
    if (ui::earlierNumberConfirmed()) requestCommit(cycle);
  } else {
    toggleField();
  }
}

void switchField(EntryCycle&, std::uint8_t) { toggleField(); }

void askCallAgain(EntryCycle&, std::uint8_t) {
  sendMessage(state.callField.str() + "?");
  ui::enterField(1);
}

void toggleHalfBaud(EntryCycle&, std::uint8_t) {
  console::openPanel(21, 1, 40, 1, 1, 7);
  if (state.halfBaud) {
    state.halfBaud = false;
  } else if (state.cwKeysEnabled) {
    state.halfBaud = true;
    console::writeText("+ Half-baud CW");
  }
  ui::showKeyerState();
}

// Esc during the message keeps the QSO open.
void sendAndLog(EntryCycle& cycle, int number) {
  sendMessageNumber(number);
  if (bothFieldsFilled() && !cw::sending.sendAborted) requestCommit(cycle);
}

void sendThanks(EntryCycle& cycle, std::uint8_t) { sendAndLog(cycle, kThanksMessage); }

void sendDe(EntryCycle&, std::uint8_t) { sendMessageNumber(kDeMessage); }

void sendBackslashMessage(EntryCycle&, std::uint8_t) { sendMessageNumber(kBackslashMessage); }

// Extended keys.

void dropQso(EntryCycle&, std::uint8_t) { state.entryReset = true; }

void editLogKey(EntryCycle&, std::uint8_t) {
  if (state.qsoCount == 0) return;
  ui::editLog();
  state.entryReset = true;
}

void showTourPanels() {
  ui::showTourMultipliers();
  ui::showResults();
}

void editTexts(EntryCycle&, std::uint8_t) {
  state.helpShown = false;
  ui::editMessages();
  showTourPanels();
}

void autoCqPause(EntryCycle&, std::uint8_t) { ui::editAutoCqPause(); }

void toggleHelp(EntryCycle&, std::uint8_t) {
  if (state.helpShown) {
    state.helpShown = false;
    showTourPanels();
  } else {
    state.helpShown = true;
    ui::showHelp();
  }
}

void keyboardSender(EntryCycle&, std::uint8_t) { ui::keyboardSender(); }

void pttDelay(EntryCycle&, std::uint8_t) { ui::editPttDelay(); }

void quit(EntryCycle&, std::uint8_t) { ui::quitDialog(); }

void toggleCwKeys(EntryCycle&, std::uint8_t) { ui::setCwKeysHeader(!state.cwKeysEnabled); }

void sendFkeyMessage(EntryCycle&, std::uint8_t scanCode) {
  sendMessageNumber(scanCode - keys::kF1 + 1);
}

void autoCq(EntryCycle&, std::uint8_t) { ui::autoCq(); }

void cursorHome(EntryCycle&, std::uint8_t) { editEntryKey(EntryCommand::Home); }

void faster(EntryCycle&, std::uint8_t) {
  contest::applySpeedKey(state.dotLength, true, contest::kSpeedStep);
  ui::showKeyerState();
}

void slower(EntryCycle&, std::uint8_t) {
  contest::applySpeedKey(state.dotLength, false, contest::kSpeedStep);
  ui::showKeyerState();
}

void sentNumberUp(EntryCycle&, std::uint8_t) {
  if (state.sentNumber < contest::kLastSentNumber) stepSentNumber(+1);
}

void sentNumberDown(EntryCycle&, std::uint8_t) {
  if (state.sentNumber > 1) stepSentNumber(-1);
}

void cursorLeft(EntryCycle&, std::uint8_t) { editEntryKey(EntryCommand::Left); }

void cursorRight(EntryCycle&, std::uint8_t) { editEntryKey(EntryCommand::Right); }

void cursorEnd(EntryCycle&, std::uint8_t) { editEntryKey(EntryCommand::End); }

void deleteKey(EntryCycle&, std::uint8_t) { editEntryKey(EntryCommand::Del); }

// The number typed while the exchange goes out lands in the number field.
void sendCallAndNumber(EntryCycle& cycle, std::uint8_t) {
  sendMessage(cw::messageText(kInsMessage), ui::AfterCall::NumberField);
  if (cycle.activeField == 1) ui::enterField(2);
}

void stepRunMode(EntryCycle&, std::uint8_t) { ui::stepRunMode(); }

void toggleStillToWork(EntryCycle&, std::uint8_t) { ui::toggleStillToWork(); }

void showStatistics(EntryCycle&, std::uint8_t) { ui::showStatistics(); }

// Each step is the key that does it on its own, so F1, Ins and '+' and the
// Enter-sends modes cannot drift apart.
void runModeEnter(EntryCycle& cycle) {
  switch (ui::nextRunStep()) {
    case ui::RunStep::CallCq:
      sendFkeyMessage(cycle, keys::kF1);
      break;
    case ui::RunStep::SendExchange:
      sendCallAndNumber(cycle, keys::kIns);
      break;
    case ui::RunStep::ThankAndLog:
      // No thanks goes out for a number the operator has not looked at twice.
      if (ui::earlierNumberConfirmed()) sendThanks(cycle, '+');
      break;
    case ui::RunStep::GoToCall:
      ui::enterField(1);
      break;
    case ui::RunStep::SendOwnCall:
      sendMessageNumber(kOwnCallMessage);
      break;
    case ui::RunStep::SendOwnCallAndGoToNumber:
      // First, so the number copied while the own call goes out lands there.
      ui::enterField(2);
      sendMessageNumber(kOwnCallMessage);
      break;
    case ui::RunStep::SendExchangeAndLog:
      if (ui::earlierNumberConfirmed()) sendAndLog(cycle, kExchangeMessage);
      break;
    case ui::RunStep::WarnDupe:
      cycle.dupeWarnedCall = state.callField;
      if (cycle.activeField != 1) ui::enterField(1);
      sendMessageNumber(kQsoBeforeMessage);
      break;
  }
}

using console::onCharacter;
using console::onCharacters;
using console::onExtended;

constexpr console::KeyBinding<EntryCycle> kMainScreenKeys[] = {
    onCharacter<EntryCycle>(keys::kCtrlS, toggleSound),
    onCharacter<EntryCycle>(keys::kBackspace, editField),
    onCharacter<EntryCycle>(keys::kEsc, editField),
    onCharacters<EntryCycle>('0', '9', editField),
    onCharacter<EntryCycle>('?', editField),
    onCharacter<EntryCycle>('/', editField),
    onCharacters<EntryCycle>('A', 'Z', editField),
    onCharacter<EntryCycle>(keys::kEnter, enterKey),
    onCharacter<EntryCycle>(keys::kTab, switchField),
    onCharacter<EntryCycle>(keys::kSpace, switchField),
    onCharacter<EntryCycle>('"', askCallAgain),
    onCharacter<EntryCycle>(',', askCallAgain),
    onCharacter<EntryCycle>('*', toggleHalfBaud),
    onCharacter<EntryCycle>('+', sendThanks),
    onCharacter<EntryCycle>('=', sendThanks),
    onCharacter<EntryCycle>('-', sendDe),
    onCharacter<EntryCycle>('_', sendDe),
    onCharacter<EntryCycle>('\\', sendBackslashMessage),
    onCharacter<EntryCycle>('|', sendBackslashMessage),
    onExtended<EntryCycle>(keys::kAltW, dropQso),
    onExtended<EntryCycle>(keys::kAltE, editLogKey),
    onExtended<EntryCycle>(keys::kAltT, editTexts),
    onExtended<EntryCycle>(keys::kAltA, autoCqPause),
    onExtended<EntryCycle>(keys::kAltH, toggleHelp),
    onExtended<EntryCycle>(keys::kAltK, keyboardSender),
    onExtended<EntryCycle>(keys::kAltL, pttDelay),
    onExtended<EntryCycle>(keys::kAltX, quit),
    onExtended<EntryCycle>(keys::kAltC, toggleCwKeys),
    onExtended<EntryCycle>(keys::kAltM, stepRunMode),
    onExtended<EntryCycle>(keys::kAltN, toggleStillToWork),
    onExtended<EntryCycle>(keys::kAltS, showStatistics),
    console::onExtendedRun<EntryCycle>(keys::kF1, keys::kF1 + 8, sendFkeyMessage),
    onExtended<EntryCycle>(keys::kF10, autoCq),
    onExtended<EntryCycle>(keys::kHome, cursorHome),
    onExtended<EntryCycle>(keys::kUp, faster),
    onExtended<EntryCycle>(keys::kPgUp, sentNumberUp),
    onExtended<EntryCycle>(keys::kLeft, cursorLeft),
    onExtended<EntryCycle>(keys::kRight, cursorRight),
    onExtended<EntryCycle>(keys::kEnd, cursorEnd),
    onExtended<EntryCycle>(keys::kDown, slower),
    onExtended<EntryCycle>(keys::kPgDn, sentNumberDown),
    onExtended<EntryCycle>(keys::kIns, sendCallAndNumber),
    onExtended<EntryCycle>(keys::kDel, deleteKey),
};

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
      // A keyer that went on opening after the dialog tells how it ended.
      ui::showPortNotice();
      previous = text;
    }
    if (console::keyPressed()) return;
    std::int64_t untilNextSecond = 1000000 - now.microsecond;
    if (console::waitKeyUntil(console::nowMicros() + untilNextSecond)) return;
  }
}

// A queued Ins is Ins, with the move to the number field.
void sendQueuedMessage(int number) {
  if (number == kInsMessage) {
    sendCallAndNumber(entryCycle, keys::kIns);
  } else {
    sendMessageNumber(number);
  }
}

bool somethingQueued() { return state.pendingMessage != 0 || state.pendingKey.set; }

}  // namespace

void dispatchKey() {
  updateClock();
  if (state.pendingMessage > cw::messageTexts.texts.size()) state.pendingMessage = 0;
  if (state.pendingMessage != 0) {
    sendQueuedMessage(state.pendingMessage);
    // A key pressed during that message queued the next one: it goes first.
    if (somethingQueued()) return;
  }
  // A key queued during a send, as if pressed now; it may log or drop the
  // QSO, which the cycle carries out before the next key.
  if (std::optional<console::TypedKey> queued = ui::takeQueuedKey()) {
    console::runKey(kMainScreenKeys, *queued, entryCycle);
    return;
  }
  updateClock();
  idleWait();
  cw::sending.sendAborted = false;
  cw::sending.abortOnAnyKey = false;
  console::runKey(kMainScreenKeys, console::readTypedKey(), entryCycle);
}

}  // namespace kori::app
