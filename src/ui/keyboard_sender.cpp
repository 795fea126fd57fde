#include "ui/keyboard_sender.h"

#include <array>

#include "console/console.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "cw/key_line.h"
#include "cw/keying_schedule.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "platform/keys.h"
#include "ui/entry.h"
#include "ui/main_screen.h"
#include "ui/port_dialog.h"
#include "ui/quit_dialog.h"

namespace kori::ui {

using contest::state;

using cw::FlagForScope;
using cw::IdleOnUnwind;
using cw::keyCharacter;
using cw::KeyingSchedule;
using cw::KeyLineState;
using cw::kFirstMorseCode;
using cw::kLastMorseCode;
using cw::messageText;
using cw::sending;
using cw::sendMessage;
using cw::setKeyLine;
using cw::startSchedule;
using cw::waitFor;
namespace {

namespace keys = platform::keys;

std::int64_t millis(std::int64_t ms) { return ms * 1000; }

// What a key asks of the keyboard sender's loop.
enum class SenderStep { Go, Leave };

// A message sent from the keyboard sender, which then goes on with the line idle.
void sendFromSender(KeyingSchedule& schedule, int number) {
  sendMessage(messageText(number));
  schedule.interrupted = true;
}

SenderStep senderCharacter(KeyingSchedule& schedule, std::uint8_t code) {
  switch (code) {
    case keys::kEnter:
      sendMessage("DE @");
      schedule.interrupted = true;
      return SenderStep::Go;
    case keys::kCtrlS:
      state.soundOn = !state.soundOn;
      return SenderStep::Go;
    case keys::kEsc:
      return SenderStep::Leave;
    case keys::kSpace:
      waitFor(schedule, millis(3 * state.dotLength));
      return SenderStep::Go;
    case '+':
    case '=':
      sendFromSender(schedule, 12);
      if (state.callField.empty() || state.rcvdField.empty()) return SenderStep::Go;
      contest::entryCycle.commitRequested = true;
      state.entryReset = true;
      return SenderStep::Leave;
    case '-':
    case '_':
      sendFromSender(schedule, 13);
      return SenderStep::Go;
    case '\\':
    case '|':
      sendFromSender(schedule, 14);
      return SenderStep::Go;
    default:
      // Typed characters go out at the full dot length, never at half-baud.
      if (code >= kFirstMorseCode && code <= kLastMorseCode)
        keyCharacter(schedule, static_cast<char>(code), state.dotLength);
      return SenderStep::Go;
  }
}

SenderStep senderExtended(KeyingSchedule& schedule, std::uint8_t scanCode) {
  if (scanCode >= keys::kF1 && scanCode < keys::kF10) {
    sendFromSender(schedule, scanCode - keys::kF1 + 1);
    return SenderStep::Go;
  }
  switch (scanCode) {
    case keys::kAltK:
      return SenderStep::Leave;
    case keys::kAltX:
      ui::quitDialog();  // returns only when the operator does not confirm
      schedule.interrupted = true;
      return SenderStep::Go;
    case keys::kUp:
      if (state.dotLength > contest::kFastestDot) state.dotLength -= contest::kFineSpeedStep;
      return SenderStep::Go;
    case keys::kDown:
      if (state.dotLength < contest::kSlowestDot) state.dotLength += contest::kFineSpeedStep;
      return SenderStep::Go;
    default:
      return SenderStep::Go;
  }
}

// The automatic CQ's answer to a key read in its pause.
void pauseKey(console::TypedKey key) {
  if (key.extended) {
    if (key.code == keys::kUp && state.dotLength > contest::kFastestDot)
      state.dotLength -= contest::kFineSpeedStep;
    if (key.code == keys::kDown && state.dotLength < contest::kSlowestAutoCqDot)
      state.dotLength += contest::kFineSpeedStep;
    return;  // other extended keys let the calls go on
  }
  if (key.code == keys::kBackspace || contest::isEntryCharacter(static_cast<char>(key.code))) {
    ui::editEntryKey(static_cast<char>(key.code));
    sending.sendAborted = true;
  } else if (key.code == '*') {
    state.halfBaud = !state.halfBaud;
  } else {
    sending.sendAborted = true;  // Esc and every other character
  }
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
    if (sending.sendAborted) return;
  }
}

}  // namespace

void keyboardSender() {
  console::openPanel(3, 1, 20, 1, 1, 15);
  console::writeText("KEYBOARD SENDER");
  console::openPanel(20, 1, 20, 1, 1, 1);  // parks the cursor; typing is not echoed
  {
    FlagForScope on(sending.keyboardSenderOn);
    // The program may end inside the quit dialog: the line goes idle first.
    IdleOnUnwind idleOnUnwind;
    setKeyLine(KeyLineState::Ptt);
    KeyingSchedule schedule = startSchedule();
    waitFor(schedule, millis(contest::state.pttDelay));
    for (SenderStep step = SenderStep::Go; step == SenderStep::Go;) {
      // A key typed ahead goes out on the schedule; one waited for starts anew.
      if (!console::keyPressed()) schedule.interrupted = true;
      console::TypedKey key = console::readTypedKey();
      step =
          key.extended ? senderExtended(schedule, key.code) : senderCharacter(schedule, key.code);
    }
  }
  setKeyLine(KeyLineState::Idle);
  ui::showPortNotice();
  ui::setCwKeysHeader(contest::state.cwKeysEnabled);
}

void autoCq() {
  if (!contest::state.cwKeysEnabled) return;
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
