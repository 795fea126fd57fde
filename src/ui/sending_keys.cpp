// SPDX-License-Identifier: GPL-3.0-or-later
// Keystrokes that arrive while a message is keyed: they stop the send, edit
// the entry fields, change the speed and the sent number, and queue the next
// message.
#include "ui/sending_keys.h"

#include <algorithm>
#include <array>

#include "console/console.h"
#include "console/field_keys.h"
#include "console/key_table.h"
#include "console/line_field.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "cw/keyer.h"
#include "cw/messages.h"
#include "platform/keys.h"
#include "ui/bottom_notice.h"
#include "ui/entry.h"
#include "ui/keyer_state_display.h"
#include "ui/main_screen.h"
#include "ui/partial_grid.h"
#include "ui/port_dialog.h"

namespace kori::ui {

using contest::state;
using cw::sending;

namespace {

namespace keys = platform::keys;

// The active field as the key found it; its text is stored back into that
// field whatever the key did.
struct SendingEdit {
  std::uint8_t fieldNumber = 1;  // 1 = callField, 2 = rcvdField
  console::LineField field;
};

// A speed key changes the dot length, the unit of the character being keyed
// and that of the plain text after it.
void changeSpeed(bool faster) {
  int step = contest::applySpeedKey(state.dotLength, faster, contest::kSpeedStep);
  if (step == 0) return;
  showKeyerState();
  auto shift = [step](std::uint16_t& unit) {
    unit = static_cast<std::uint16_t>(std::max(1, unit + step));
  };
  shift(sending.currentUnit);
  shift(sending.baseUnit);
  cw::keyer().changeSpeed(sending.currentUnit);  // the character being keyed too
}

void insertCharacter(SendingEdit& edit, std::uint8_t code) {
  edit.field.insert(static_cast<char>(code));
}

void abortSend(SendingEdit&, std::uint8_t) { cw::abortSend(); }

// Enter and the message keys of the main screen are carried out once the send
// has ended, as if pressed then: a key typed ahead is never lost.
void queueCharacterKey(SendingEdit&, std::uint8_t code) { queueKey({false, code}); }

// The send stops on its character boundary; the quit dialog follows it.
void stopAndQuit(SendingEdit&, std::uint8_t scanCode) {
  cw::abortSend();
  queueKey({true, scanCode});
}

void toggleSound(SendingEdit&, std::uint8_t) { switchSidetone(); }

void switchField(SendingEdit& edit, std::uint8_t) { enterField(edit.fieldNumber == 1 ? 2 : 1); }

// Backspace at the start of the number goes back into the callsign.
void backspace(SendingEdit& edit, std::uint8_t) {
  if (!edit.field.backspace() && edit.fieldNumber == 2) enterField(1);
}

void faster(SendingEdit&, std::uint8_t) { changeSpeed(true); }
void slower(SendingEdit&, std::uint8_t) { changeSpeed(false); }

void nextSentNumber(SendingEdit&, std::uint8_t) {
  if (state.sentNumber < contest::kLastSentNumber) ui::stepSentNumber(+1);
}

void previousSentNumber(SendingEdit&, std::uint8_t) {
  if (state.sentNumber > 1) ui::stepSentNumber(-1);
}

// F1..F12 queue messages 1..12 to go next; Ins queues message 11.
void queueFkeyMessage(SendingEdit&, std::uint8_t scanCode) {
  if (scanCode >= keys::kF1 && scanCode <= keys::kF10) {
    queueMessage(scanCode - keys::kF1 + 1);
  } else {
    queueMessage(scanCode - keys::kF11 + 11);
  }
}

void queueInsMessage(SendingEdit&, std::uint8_t) { queueMessage(11); }

void dropEntry(SendingEdit& edit, std::uint8_t) {
  edit.field.clear();
  state.entryReset = true;
}

void toggleHelp(SendingEdit&, std::uint8_t) {
  state.helpShown = !state.helpShown;
  if (state.helpShown) {
    ui::showHelp();
  } else {
    console::openPanel(52, 6, 78, 25, 1, 7);
    ui::showResults();
  }
}

using console::onCharacter;
using console::onExtended;
using console::onExtendedRun;

constexpr console::KeyBinding<SendingEdit> kSendingKeys[] = {
    console::onCharacters<SendingEdit>('/', '9', insertCharacter),
    onCharacter<SendingEdit>('?', insertCharacter),
    console::onCharacters<SendingEdit>('A', 'Z', insertCharacter),
    onCharacter<SendingEdit>(keys::kEsc, abortSend),
    onCharacter<SendingEdit>(keys::kEnter, queueCharacterKey),
    onCharacter<SendingEdit>(',', queueCharacterKey),
    onCharacter<SendingEdit>('"', queueCharacterKey),
    onCharacter<SendingEdit>('+', queueCharacterKey),
    onCharacter<SendingEdit>('=', queueCharacterKey),
    onCharacter<SendingEdit>('-', queueCharacterKey),
    onCharacter<SendingEdit>('_', queueCharacterKey),
    onCharacter<SendingEdit>('\\', queueCharacterKey),
    onCharacter<SendingEdit>('|', queueCharacterKey),
    onCharacter<SendingEdit>(keys::kCtrlS, toggleSound),
    onCharacter<SendingEdit>(keys::kTab, switchField),
    onCharacter<SendingEdit>(keys::kSpace, switchField),
    onCharacter<SendingEdit>(keys::kBackspace, backspace),
    onExtended<SendingEdit>(keys::kUp, faster),
    onExtended<SendingEdit>(keys::kDown, slower),
    onExtended<SendingEdit>(keys::kPgUp, nextSentNumber),
    onExtended<SendingEdit>(keys::kPgDn, previousSentNumber),
    onExtendedRun<SendingEdit>(keys::kF1, keys::kF10, queueFkeyMessage),
    onExtendedRun<SendingEdit>(keys::kF11, keys::kF12, queueFkeyMessage),
    onExtended<SendingEdit>(keys::kIns, queueInsMessage),
    onExtended<SendingEdit>(keys::kAltW, dropEntry),
    onExtended<SendingEdit>(keys::kAltH, toggleHelp),
    onExtended<SendingEdit>(keys::kAltX, stopAndQuit),
};

}  // namespace

void handleSendingKey() {
  console::TypedKey key = console::readTypedKey();
  if (sending.abortOnAnyKey) cw::abortSend();
  // A call typed while sending holds 9 characters.
  SendingEdit edit{
      contest::entryCycle.activeField == 2 ? std::uint8_t{2} : std::uint8_t{1},
      entryField(contest::entryCycle.activeField == 2 ? 2 : 1, contest::kCallLengthWhileSending)};
  if (!console::runKey(kSendingKeys, key, edit)) console::editField(edit.field, key);
  // A key that went into the other field has placed the cursor there.
  if (contest::entryCycle.activeField == edit.fieldNumber)
    contest::entryCycle.cursorPos = static_cast<std::uint8_t>(edit.field.cursor());
  storeEntryText(edit.fieldNumber, edit.field.text());
  ui::redrawActiveField();
}

namespace {

class UiSendingHost : public cw::SendingHost {
 public:
  AfterCall afterCall = AfterCall::Stay;

  void showScreen() override { console::flush(); }
  bool takeWaitingKey() override {
    if (!console::keyPressed()) return false;
    handleSendingKey();
    return true;
  }
  void setTestLamp(bool on) override { ui::setTestLamp(on); }
  void redrawActiveField() override { ui::redrawActiveField(); }
  void showPortNotice() override { ui::showPortNotice(); }
  // A noisy paddle line that stops every message must be seen.
  void breakIn() override {
    cw::SendingHost::breakIn();
    bottomNotices.show(NoticeKind::Paddle, kPaddleStopNotice);
  }
  // What is typed from now on is the number: the call has gone out.
  void callKeyed() override {
    if (afterCall != AfterCall::NumberField || contest::entryCycle.activeField != 1) return;
    enterField(2);
    ui::redrawActiveField();
  }
};

UiSendingHost& uiSendingHost() {
  static UiSendingHost host;
  return host;
}

}  // namespace

cw::SendingHost& sendingHost() { return uiSendingHost(); }

void sendMessage(std::string_view text, AfterCall afterCall) {
  bottomNotices.clear(NoticeKind::Paddle);  // told again if the paddle stops this one too
  // A host of its own: a send nested in this one keeps its own afterCall.
  UiSendingHost host;
  host.afterCall = afterCall;
  cw::sendMessage(text, host);
}

void queueMessage(int number) {
  state.pendingMessage = static_cast<std::uint8_t>(number);
  state.pendingKey = {};
}

void queueKey(console::TypedKey key) {
  state.pendingKey = {true, key.extended, key.code};
  state.pendingMessage = 0;
}

std::optional<console::TypedKey> takeQueuedKey() {
  if (!state.pendingKey.set) return std::nullopt;
  const console::TypedKey key{state.pendingKey.extended, state.pendingKey.code};
  state.pendingKey = {};
  return key;
}

}  // namespace kori::ui
