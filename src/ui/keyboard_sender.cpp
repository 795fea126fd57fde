#include "ui/keyboard_sender.h"

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/config_file.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "cw/keyer.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "platform/keys.h"
#include "ui/entry.h"
#include "ui/main_screen.h"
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

void sendMessage(std::string_view text) { cw::sendMessage(text, sendingHost()); }

// The keyboard sender's transmission: each key typed is read when the keyer
// asks for the next item, and carried out; nullopt asks for the next key.
class TypedKeys : public cw::SendSource {
 public:
  SendItem next() override {
    for (;;) {
      // A key typed ahead goes out on the schedule; one waited for starts anew.
      if (!console::keyPressed()) fromNow_ = true;
      console::TypedKey key = console::readTypedKey();
      std::optional<SendItem> item = key.extended ? extended(key.code) : character(key.code);
      if (!item) continue;
      item->fromNow = std::exchange(fromNow_, false);
      return *item;
    }
  }

 private:
  // A message sent from the keyboard sender, which then goes on with the line idle.
  void sendFromSender(int number) {
    sendMessage(messageText(number));
    fromNow_ = true;
  }

  std::optional<SendItem> character(std::uint8_t code) {
    switch (code) {
      case keys::kEnter:
        sendMessage("DE @");
        fromNow_ = true;
        return std::nullopt;
      case keys::kCtrlS:
        state.soundOn = !state.soundOn;
        return std::nullopt;
      case keys::kEsc:
        return cw::endItem();
      case keys::kSpace:
        return cw::gapItem(3, state.dotLength);
      case '+':
      case '=':
        sendFromSender(12);
        if (state.callField.empty() || state.rcvdField.empty()) return std::nullopt;
        contest::entryCycle.commitRequested = true;
        state.entryReset = true;
        return cw::endItem();
      case '-':
      case '_':
        sendFromSender(13);
        return std::nullopt;
      case '\\':
      case '|':
        sendFromSender(14);
        return std::nullopt;
      default:
        // Typed characters go out at the full dot length, never at half-baud.
        if (code >= kFirstMorseCode && code <= kLastMorseCode)
          return cw::characterItem(static_cast<char>(code), state.dotLength);
        return std::nullopt;
    }
  }

  std::optional<SendItem> extended(std::uint8_t scanCode) {
    if (scanCode >= keys::kF1 && scanCode < keys::kF10) {
      sendFromSender(scanCode - keys::kF1 + 1);
      return std::nullopt;
    }
    switch (scanCode) {
      case keys::kAltK:
        return cw::endItem();
      case keys::kAltX:
        ui::quitDialog();  // returns only when the operator does not confirm
        fromNow_ = true;
        return std::nullopt;
      case keys::kUp:
        if (state.dotLength > contest::kFastestDot) state.dotLength -= contest::kFineSpeedStep;
        return std::nullopt;
      case keys::kDown:
        if (state.dotLength < contest::kSlowestDot) state.dotLength += contest::kFineSpeedStep;
        return std::nullopt;
      default:
        return std::nullopt;
    }
  }

  bool fromNow_ = false;  // time went by outside the schedule since the last item
};

// Typed characters are keyed whole: keys typed meanwhile wait for the
// sender's own reading.
class SenderHost : public cw::KeyerHost {
 public:
  void showScreen() override { console::flush(); }
  bool takeWaitingKey() override { return false; }
};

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
