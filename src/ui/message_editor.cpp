// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/message_editor.h"

#include <cstdint>
#include <string>

#include "base/program_exit.h"
#include "base/short_string.h"
#include "console/console.h"
#include "console/field_keys.h"
#include "console/key_table.h"
#include "console/line_field.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "cw/messages.h"
#include "cw/texts_file.h"
#include "platform/keys.h"

namespace kori::ui {

using cw::kMessageCount;
using cw::kMessageTextLength;
using cw::messageTexts;
using cw::saveMessageTexts;
namespace {

namespace keys = platform::keys;

constexpr int kBlack = 0;
constexpr int kLightGrey = 7;
constexpr int kTextColumn = 58;  // texts stand in columns 58..77
constexpr int kTextLastColumn = 77;
constexpr int kFirstTextRow = 9;  // message L on screen row 8 + L
constexpr std::size_t kShownLength = kTextLastColumn - kTextColumn + 1;

struct MessageEditor {
  int line = 1;  // L, the line the cursor keys move to
  int bufferLine = 1;
  console::LineField buffer{{.capacity = kMessageTextLength}};
  bool finished = false;
};

void insertCharacter(MessageEditor& editor, std::uint8_t key) {
  editor.buffer.insert(static_cast<char>(key));
}
void lineUp(MessageEditor& editor, std::uint8_t) {
  if (editor.line > 1) --editor.line;
}
void lineDown(MessageEditor& editor, std::uint8_t) {
  if (editor.line < kMessageCount) ++editor.line;
}
void firstLine(MessageEditor& editor, std::uint8_t) { editor.line = 1; }
void lastLine(MessageEditor& editor, std::uint8_t) { editor.line = kMessageCount; }
void finish(MessageEditor& editor, std::uint8_t) { editor.finished = true; }

// Leaves the program as it stands: the edits are not saved.
void leaveProgram(MessageEditor&, std::uint8_t) {
  console::resetScreen();
  base::endProgram(0);
}

using console::onCharacter;
using console::onCharacters;
using console::onExtended;

// Texts take the characters the keyer sends and the placeholders.
constexpr console::KeyBinding<MessageEditor> kKeys[] = {
    onCharacter<MessageEditor>(' ', insertCharacter),
    onCharacter<MessageEditor>('#', insertCharacter),
    onCharacter<MessageEditor>('$', insertCharacter),
    onCharacter<MessageEditor>('@', insertCharacter),
    onCharacter<MessageEditor>('?', insertCharacter),
    onCharacters<MessageEditor>('/', '9', insertCharacter),
    onCharacters<MessageEditor>('A', 'Z', insertCharacter),
    onCharacter<MessageEditor>(keys::kEnter, finish),
    onCharacter<MessageEditor>(keys::kEsc, finish),
    onExtended<MessageEditor>(keys::kUp, lineUp),
    onExtended<MessageEditor>(keys::kDown, lineDown),
    onExtended<MessageEditor>(keys::kCtrlHome, firstLine),
    onExtended<MessageEditor>(keys::kCtrlPgUp, firstLine),
    onExtended<MessageEditor>(keys::kCtrlEnd, lastLine),
    onExtended<MessageEditor>(keys::kCtrlPgDn, lastLine),
    onExtended<MessageEditor>(keys::kAltT, finish),
    onExtended<MessageEditor>(keys::kAltX, leaveProgram),
};

void drawPanel() {
  console::openPanel(52, 7, 78, 25, kLightGrey, kBlack);
  console::writeText("      SENDING TEXTs:");
  console::drawFrame(1, 2, 27, 17, kBlack);
  console::gotoXY(1, 18);
  console::writeText("      $ = Own Call,");
  console::gotoXY(1, 19);
  console::writeText("  @ = Stn    # = Sent Nr");

  console::openPanel(54, kFirstTextRow, 57, 22, kLightGrey, kBlack);
  for (int number = 1; number <= 10; ++number) {
    console::gotoXY(1, number);
    console::writeChar('F');
    console::writeNumber(number);
  }
  console::gotoXY(1, 11);
  console::writeText("Ins");
  const char* signs[] = {"+", "-", "\\"};
  for (int i = 0; i < 3; ++i) {
    console::gotoXY(2, 12 + i);
    console::writeText(signs[i]);
  }

  // Text 1 appears when its line is opened for editing.
  console::setWindow(kTextColumn, kFirstTextRow, kTextLastColumn, 22);
  for (int number = 2; number <= kMessageCount; ++number) {
    console::gotoXY(1, number);
    console::writeText(messageTexts.texts[number - 1]);
  }
}

void showLine(const MessageEditor& editor) {
  int row = kFirstTextRow - 1 + editor.bufferLine;
  console::openPanel(kTextColumn, row, kTextLastColumn, row, kLightGrey, kBlack);
  console::writeText(editor.buffer.text());
  console::gotoXY(static_cast<int>(editor.buffer.cursor()), 1);
}

}  // namespace

void editMessages() {
  drawPanel();
  MessageEditor editor;
  while (!editor.finished) {
    editor.bufferLine = editor.line;
    // The line shows at most 20 characters.
    editor.buffer.setText(messageTexts.texts[editor.line - 1].view().substr(0, kShownLength));
    while (editor.line == editor.bufferLine && !editor.finished) {
      showLine(editor);
      console::TypedKey key = console::readTypedKey();
      if (!console::runKey(kKeys, key, editor)) console::editField(editor.buffer, key);
    }
    // The line left keeps what it showed last.
    messageTexts.texts[editor.bufferLine - 1] = editor.buffer.text();
  }
  saveMessageTexts();
}

}  // namespace kori::ui
