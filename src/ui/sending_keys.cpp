// Keystrokes that arrive while a message is keyed: they stop the send, edit
// the entry fields, change the speed and the sent number, and queue the next
// message.
#include "ui/sending_keys.h"
#include "contest/rules.h"

#include <algorithm>
#include <array>

#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/contest_state.h"
#include "cw/messages.h"
#include "platform/keys.h"
#include "ui/entry.h"
#include "ui/main_screen.h"
#include "ui/partial_grid.h"

namespace kori::ui {

using contest::state;

using cw::sending;
namespace {

namespace keys = platform::keys;

// A copy of the active field; it is stored back into the field it came from
// whatever the key did.
struct FieldEdit {
  std::uint8_t field = 1;  // 1 = callField, 2 = rcvdField
  ShortString<12> text;
  std::size_t limit = 9;  // a call typed while sending holds 9 characters, a number 4
};

std::uint8_t& cursor() { return contest::entryCycle.cursorPos; }

void activate(std::uint8_t field) {
  contest::entryCycle.activeField = field;
  std::size_t length =
      field == 1 ? contest::state.callField.size() : contest::state.rcvdField.size();
  cursor() = static_cast<std::uint8_t>(length + 1);
}

void changeSpeed(int step) {
  auto shift = [step](std::uint16_t& unit) {
    unit = static_cast<std::uint16_t>(std::max(1, unit + step));
  };
  shift(contest::state.dotLength);
  shift(sending.currentUnit);
  shift(sending.baseUnit);
}

void abortSend(FieldEdit&) { sending.sendAborted = true; }

void commitAfterSend(FieldEdit&) {
  if (!contest::state.callField.empty() && !contest::state.rcvdField.empty())
    contest::entryCycle.commitRequested = true;
}

void toggleSound(FieldEdit&) { contest::state.soundOn = !contest::state.soundOn; }

void switchField(FieldEdit& edit) { activate(edit.field == 1 ? 2 : 1); }

void backspace(FieldEdit& edit) {
  if (!edit.text.empty() && cursor() > 1) {
    edit.text.erase(cursor() - 2);
    --cursor();
  } else if (edit.field == 2) {
    activate(1);
  }
}

void deleteAtCursor(FieldEdit& edit) { edit.text.erase(cursor() - 1); }

void cursorHome(FieldEdit&) { cursor() = 1; }

void cursorEnd(FieldEdit& edit) { cursor() = static_cast<std::uint8_t>(edit.text.size() + 1); }

void cursorLeft(FieldEdit&) {
  if (cursor() > 1) --cursor();
}

void cursorRight(FieldEdit& edit) {
  if (cursor() < edit.text.size() + 1) ++cursor();
}

void faster(FieldEdit&) {
  if (contest::state.dotLength > contest::kFastestDot) changeSpeed(-contest::kSpeedStep);
}

void slower(FieldEdit&) {
  if (contest::state.dotLength < contest::kSlowestDot) changeSpeed(+contest::kSpeedStep);
}

void nextSentNumber(FieldEdit&) {
  if (contest::state.sentNumber < contest::kLastSentNumber) ui::stepSentNumber(+1);
}

void previousSentNumber(FieldEdit&) {
  if (contest::state.sentNumber > 1) ui::stepSentNumber(-1);
}

template <std::uint8_t Message>
void queueMessage(FieldEdit&) {
  contest::state.pendingMessage = Message;
}

void dropEntry(FieldEdit& edit) {
  edit.text.clear();
  cursor() = 1;
  contest::state.entryReset = true;
}

void toggleHelp(FieldEdit&) {
  state.helpShown = !state.helpShown;
  if (state.helpShown) {
    ui::showHelp();
  } else {
    console::openPanel(52, 6, 78, 25, 1, 7);
    ui::showResults();
  }
}

struct SendingKeyAction {
  bool extended;
  std::uint8_t code;
  void (*action)(FieldEdit&);
};

constexpr std::array kSendingKeys = {
    SendingKeyAction{false, keys::kEsc, abortSend},
    SendingKeyAction{false, keys::kEnter, commitAfterSend},
    SendingKeyAction{false, keys::kCtrlS, toggleSound},
    SendingKeyAction{false, keys::kTab, switchField},
    SendingKeyAction{false, keys::kSpace, switchField},
    SendingKeyAction{false, keys::kBackspace, backspace},
    SendingKeyAction{true, keys::kDel, deleteAtCursor},
    SendingKeyAction{true, keys::kHome, cursorHome},
    SendingKeyAction{true, keys::kEnd, cursorEnd},
    SendingKeyAction{true, keys::kLeft, cursorLeft},
    SendingKeyAction{true, keys::kRight, cursorRight},
    SendingKeyAction{true, keys::kUp, faster},
    SendingKeyAction{true, keys::kDown, slower},
    SendingKeyAction{true, keys::kPgUp, nextSentNumber},
    SendingKeyAction{true, keys::kPgDn, previousSentNumber},
    SendingKeyAction{true, keys::kF1, queueMessage<1>},
    SendingKeyAction{true, keys::kF1 + 1, queueMessage<2>},
    SendingKeyAction{true, keys::kF1 + 2, queueMessage<3>},
    SendingKeyAction{true, keys::kF1 + 3, queueMessage<4>},
    SendingKeyAction{true, keys::kF1 + 4, queueMessage<5>},
    SendingKeyAction{true, keys::kF1 + 5, queueMessage<6>},
    SendingKeyAction{true, keys::kF1 + 6, queueMessage<7>},
    SendingKeyAction{true, keys::kF1 + 7, queueMessage<8>},
    SendingKeyAction{true, keys::kF1 + 8, queueMessage<9>},
    SendingKeyAction{true, keys::kF10, queueMessage<10>},
    SendingKeyAction{true, keys::kF11, queueMessage<11>},
    SendingKeyAction{true, keys::kF12, queueMessage<12>},
    SendingKeyAction{true, keys::kIns, queueMessage<11>},
    SendingKeyAction{true, keys::kAltW, dropEntry},
    SendingKeyAction{true, keys::kAltH, toggleHelp},
};

void insertCharacter(FieldEdit& edit, char character) {
  if (edit.text.size() >= edit.limit) return;
  edit.text.insert(cursor() - 1, character);
  ++cursor();
}

}  // namespace

void handleSendingKey() {
  console::TypedKey key = console::readTypedKey();
  if (sending.abortOnAnyKey) sending.sendAborted = true;
  FieldEdit edit;
  edit.field = contest::entryCycle.activeField == 2 ? 2 : 1;
  edit.text = edit.field == 1 ? state.callField.view() : state.rcvdField.view();
  edit.limit = edit.field == 1 ? contest::kCallLengthWhileSending : contest::kRcvdFieldLength;
  if (!key.extended && contest::isEntryCharacter(static_cast<char>(key.code))) {
    insertCharacter(edit, static_cast<char>(key.code));
  } else {
    for (const SendingKeyAction& entry : kSendingKeys)
      if (entry.extended == key.extended && entry.code == key.code) entry.action(edit);
  }
  if (edit.field == 1) {
    state.callField = edit.text;
    checkPartial();
  } else {
    state.rcvdField = edit.text;
  }
  ui::redrawActiveField();
}

}  // namespace kori::ui
