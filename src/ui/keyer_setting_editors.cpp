// SPDX-License-Identifier: GPL-3.0-or-later
// The PTT lead time and automatic CQ pause editors on the bottom row.
#include <string>

#include "console/console.h"
#include "console/field_keys.h"
#include "console/key_table.h"
#include "console/line_field.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/contest_state.h"
#include "platform/keys.h"
#include "ui/bottom_notice.h"
#include "ui/keyboard_sender.h"
#include "ui/main_screen.h"

namespace kori::ui {
namespace {

namespace keys = platform::keys;

// A setting of one or two digits on the bottom row.
struct DigitsEditor {
  console::LineField digits;
  bool accepted = false;
};

// Enter, Esc and Alt+X all accept what is shown: these editors have no cancel.
void accept(DigitsEditor& editor, std::uint8_t) { editor.accepted = true; }
void typeDigit(DigitsEditor& editor, std::uint8_t code) {
  editor.digits.insert(static_cast<char>(code));
}
// The pause is one digit 1..9, replaced by the next one typed.
void replaceDigit(DigitsEditor& editor, std::uint8_t code) {
  editor.digits.setText(std::string(1, static_cast<char>(code)));
}

using console::onCharacter;
using console::onCharacters;

constexpr console::KeyBinding<DigitsEditor> kPttDelayKeys[] = {
    onCharacter<DigitsEditor>(keys::kEnter, accept),
    onCharacter<DigitsEditor>(keys::kEsc, accept),
    console::onExtended<DigitsEditor>(keys::kAltX, accept),
    onCharacters<DigitsEditor>('0', '9', typeDigit),
};

constexpr console::KeyBinding<DigitsEditor> kPauseKeys[] = {
    onCharacter<DigitsEditor>(keys::kEnter, accept),
    onCharacter<DigitsEditor>(keys::kEsc, accept),
    console::onExtended<DigitsEditor>(keys::kAltX, accept),
    onCharacters<DigitsEditor>('1', '9', replaceDigit),
};

std::uint16_t decimalValue(std::string_view digits) {
  std::uint16_t value = 0;
  for (char digit : digits) value = static_cast<std::uint16_t>(value * 10 + (digit - '0'));
  return value;
}

// Shows the digits in the window from firstColumn to lastColumn of the
// bottom row and carries out keys until one accepts; the value typed. The
// editing keys and the cursor reach the digits where the editor is editable.
template <std::size_t Count>
std::uint16_t editDigits(DigitsEditor editor, int firstColumn, int lastColumn,
                         const console::KeyBinding<DigitsEditor> (&keyTable)[Count],
                         bool editable) {
  while (!editor.accepted) {
    console::setWindow(firstColumn, 25, lastColumn, 25);
    console::clearWindow();
    console::writeText(editor.digits.text());
    console::gotoXY(editable ? static_cast<int>(editor.digits.cursor()) : 1, 1);
    console::TypedKey key = console::readTypedKey();
    if (!console::runKey(keyTable, key, editor) && editable) console::editField(editor.digits, key);
  }
  return decimalValue(editor.digits.text());
}

// The editors cover part of the bottom notice and the corner of the panel on
// the right: both are drawn again once the row is cleared.
void restoreBottomRow() {
  bottomNotices.redraw();
  if (contest::state.helpShown) {
    showHelp();
  } else {
    showResults();
  }
}

}  // namespace

void editPttDelay() {
  console::openPanel(30, 25, 55, 25, 1, 15);
  console::writeText("PTT delay =    Ms");
  // Two digits: a longer delay shows its first two.
  DigitsEditor editor{
      console::LineField({.capacity = 2}, std::to_string(contest::state.pttDelay).substr(0, 2))};
  contest::state.pttDelay = editDigits(editor, 42, 44, kPttDelayKeys, true);
  console::openPanel(30, 25, 55, 25, 1, 15);
  restoreBottomRow();
}

void editAutoCqPause() {
  console::openPanel(28, 25, 51, 25, 1, 15);
  console::writeText("AUTO-CQ pause =   Sec");
  // Whole seconds: tenths are dropped even when nothing is changed.
  contest::state.autoCqPause = static_cast<std::uint16_t>(contest::state.autoCqPause / 10);
  DigitsEditor editor{
      console::LineField({.capacity = 3}, std::to_string(contest::state.autoCqPause).substr(0, 3))};
  contest::state.autoCqPause =
      static_cast<std::uint16_t>(editDigits(editor, 44, 45, kPauseKeys, false) * 10);
  console::openPanel(28, 25, 51, 25, 1, 15);
  restoreBottomRow();
}

}  // namespace kori::ui
