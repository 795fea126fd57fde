// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyboard_sender.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/key_table.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "cw/keyer.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "platform/keys.h"
#include "ui/bottom_notice.h"
#include "ui/entry.h"
#include "ui/keyer_state_display.h"
#include "ui/main_screen.h"
#include "ui/multiplexer_notice.h"
#include "ui/port_dialog.h"
#include "ui/quit_dialog.h"
#include "ui/sending_keys.h"

namespace kori::ui {

using contest::state;

using cw::FlagForScope;
using cw::kFirstMorseCode;
using cw::kLastMorseCode;
using cw::messageText;
using cw::sending;
using cw::SendItem;
namespace {

namespace keys = platform::keys;

std::int64_t millis(std::int64_t ms) { return ms * 1000; }

// The keyboard sender's transmission: each key typed is read when the keyer
// asks for the next item, and carried out; a key may give the keyer an item.
class TypedKeys : public cw::SendSource {
 public:
  SendItem next() override;
  bool typedLive() const override { return true; }

  std::optional<SendItem> item;  // what the key just carried out gives the keyer
  bool fromNow = false;          // time went by outside the schedule since the last item
};

void quit(TypedKeys& typed, std::uint8_t);

// Alt+X during a message of the sender stopped it: the sender asks to quit
// now; other keys queued wait for the main screen.
void sendTextFromSender(TypedKeys& typed, std::string_view text) {
  sendMessage(text);
  typed.fromNow = true;
  if (state.pendingKey.set && state.pendingKey.extended && state.pendingKey.code == keys::kAltX) {
    takeQueuedKey();
    quit(typed, keys::kAltX);
  }
}

// A message sent from the keyboard sender, which then goes on with the line
// idle: the keyer raises PTT and waits the lead again before the next key-down.
void sendFromSender(TypedKeys& typed, int number) {
  sendTextFromSender(typed, messageText(number));
}

void sendStationCall(TypedKeys& typed, std::uint8_t) { sendTextFromSender(typed, "DE @"); }
void toggleSound(TypedKeys&, std::uint8_t) { switchSidetone(); }
void leave(TypedKeys& typed, std::uint8_t) { typed.item = cw::endItem(); }
void wordGap(TypedKeys& typed, std::uint8_t) { typed.item = cw::gapItem(3, state.dotLength); }
void sendThanks(TypedKeys& typed, std::uint8_t) {
  sendFromSender(typed, 12);
  if (state.callField.empty() || state.rcvdField.empty()) return;
  contest::entryCycle.commitRequested = true;
  state.entryReset = true;
  typed.item = cw::endItem();
}
void sendDe(TypedKeys& typed, std::uint8_t) { sendFromSender(typed, 13); }
void sendBackslashMessage(TypedKeys& typed, std::uint8_t) { sendFromSender(typed, 14); }
// Typed characters go out at the full dot length, never at half-baud.
void keyTyped(TypedKeys& typed, std::uint8_t code) {
  typed.item = cw::characterItem(static_cast<char>(code), state.dotLength);
}
void sendFkeyMessage(TypedKeys& typed, std::uint8_t scanCode) {
  sendFromSender(typed, scanCode - keys::kF1 + 1);
}
void quit(TypedKeys& typed, std::uint8_t) {
  ui::quitDialog();  // returns only when the operator does not confirm
  typed.fromNow = true;
}
void changeSpeed(bool faster) {
  contest::applySpeedKey(state.dotLength, faster, contest::kFineSpeedStep);
  showKeyerState();
}
void faster(TypedKeys&, std::uint8_t) { changeSpeed(true); }
void slower(TypedKeys&, std::uint8_t) { changeSpeed(false); }

using console::onCharacter;
using console::onExtended;

constexpr console::KeyBinding<TypedKeys> kSenderKeys[] = {
    onCharacter<TypedKeys>(keys::kEnter, sendStationCall),
    onCharacter<TypedKeys>(keys::kCtrlS, toggleSound),
    onCharacter<TypedKeys>(keys::kEsc, leave),
    onCharacter<TypedKeys>(keys::kSpace, wordGap),
    onCharacter<TypedKeys>('+', sendThanks),
    onCharacter<TypedKeys>('=', sendThanks),
    onCharacter<TypedKeys>('-', sendDe),
    onCharacter<TypedKeys>('_', sendDe),
    onCharacter<TypedKeys>('\\', sendBackslashMessage),
    onCharacter<TypedKeys>('|', sendBackslashMessage),
    console::onCharacters<TypedKeys>(kFirstMorseCode, kLastMorseCode, keyTyped),
    console::onExtendedRun<TypedKeys>(keys::kF1, keys::kF1 + 8, sendFkeyMessage),
    onExtended<TypedKeys>(keys::kAltK, leave),
    onExtended<TypedKeys>(keys::kAltX, quit),
    onExtended<TypedKeys>(keys::kUp, faster),
    onExtended<TypedKeys>(keys::kDown, slower),
};

SendItem TypedKeys::next() {
  for (;;) {
    // A key typed ahead goes out on the schedule; one waited for starts anew.
    if (!console::keyPressed()) fromNow = true;
    item.reset();
    console::runKey(kSenderKeys, console::readTypedKey(), *this);
    if (!item) continue;
    item->fromNow = std::exchange(fromNow, false);
    return *item;
  }
}

// Typed characters are keyed whole: keys typed meanwhile wait for the
// sender's own reading.
class SenderHost : public cw::KeyerHost {
 public:
  void showScreen() override { console::flush(); }
  bool takeWaitingKey() override { return false; }
};

// The automatic CQ's answers to a key read in its pause: the speed keys and
// '*' let the calls go on, a callsign key goes into the entry and stops them.
struct CqPause {};

void pauseSpeed(bool faster) {
  contest::applySpeedKey(state.dotLength, faster, contest::kFineSpeedStep,
                         contest::kSlowestAutoCqDot);
  showKeyerState();
}
void pauseFaster(CqPause&, std::uint8_t) { pauseSpeed(true); }
void pauseSlower(CqPause&, std::uint8_t) { pauseSpeed(false); }
void toggleHalfBaud(CqPause&, std::uint8_t) {
  state.halfBaud = !state.halfBaud;
  showKeyerState();
}
void typeIntoEntry(CqPause&, std::uint8_t code) {
  ui::editEntryKey(static_cast<char>(code));
  sending.sendAborted = true;
}
void ignore(CqPause&, std::uint8_t) {}
// The calls stop and the quit dialog follows, as on the main screen.
void stopAndQuit(CqPause&, std::uint8_t scanCode) {
  sending.sendAborted = true;
  queueKey({true, scanCode});
}

constexpr console::KeyBinding<CqPause> kPauseKeys[] = {
    onExtended<CqPause>(keys::kUp, pauseFaster),
    onExtended<CqPause>(keys::kDown, pauseSlower),
    onExtended<CqPause>(keys::kAltX, stopAndQuit),
    console::onExtendedRun<CqPause>(0, 255, ignore),  // other extended keys change nothing
    onCharacter<CqPause>('*', toggleHalfBaud),
    onCharacter<CqPause>(keys::kBackspace, typeIntoEntry),
    console::onCharacters<CqPause>('/', '9', typeIntoEntry),
    onCharacter<CqPause>('?', typeIntoEntry),
    console::onCharacters<CqPause>('A', 'Z', typeIntoEntry),
};

// Esc and every other character stop the calls.
void pauseKey(console::TypedKey key) {
  CqPause pause;
  if (!console::runKey(kPauseKeys, key, pause)) sending.sendAborted = true;
}

void writeAutoLabel(int color) {
  console::setWindow(59, 3, 63, 3);
  console::setBackground(1);
  console::setTextColor(color);
  console::writeText("AUTO");
}

// 100 steps of autoCqPause ms on deadlines from the pause's start, so the
// clock updates between them do not lengthen it.
void autoCqPause() {
  std::int64_t start = console::nowMicros();
  for (int step = 1; step <= 100; ++step) {
    console::sleepUntil(start +
                        millis(static_cast<std::int64_t>(step) * contest::state.autoCqPause));
    ui::updateClock();
    if (console::keyPressed()) pauseKey(console::readTypedKey());
    // A touch of the keyer's paddle stops the calls as a key does.
    if (cw::keyer().takeBreakIn()) {
      sending.sendAborted = true;
      bottomNotices.show(NoticeKind::Paddle, kPaddleStopNotice);
    }
    if (sending.sendAborted) return;
  }
}

// Behind a multiplexer that joins keys, Alt+K may be Esc then K typed apart:
// the sender opens on Enter only, so the letters typed after them never go on
// the air.
bool senderConfirmed() {
  if (!multiplexerJoinsKeys()) return true;
  console::openPanel(3, 1, 20, 1, 1, 14);
  console::writeText("Enter for SENDER");
  console::TypedKey key = console::readTypedKey();
  ui::setCwKeysHeader(contest::state.cwKeysEnabled);
  return !key.extended && key.code == keys::kEnter;
}

}  // namespace

void keyboardSender() {
  if (!senderConfirmed()) return;
  console::openPanel(3, 1, 20, 1, 1, 15);
  console::writeText("KEYBOARD SENDER");
  console::openPanel(20, 1, 20, 1, 1, 1);  // parks the cursor; typing is not echoed
  {
    FlagForScope on(sending.keyboardSenderOn);
    // The keyer leaves the line idle also when the program ends inside the quit dialog.
    TypedKeys typed;
    SenderHost host;
    cw::keyer().send(typed, contest::state.pttDelay, host);
  }
  ui::showPortNotice();
  ui::setCwKeysHeader(contest::state.cwKeysEnabled);
}

void autoCq() {
  if (!contest::state.cwKeysEnabled) return;
  cw::reopenLostKeyer();  // once for the key, not for every call
  ui::showPortNotice();
  sending.abortOnAnyKey = true;
  ui::setTestLamp(true);
  writeAutoLabel(15);
  do {
    sendMessage(messageText(10));
    autoCqPause();
  } while (!sending.sendAborted);
  sending.abortOnAnyKey = false;
  writeAutoLabel(7);
}

}  // namespace kori::ui
