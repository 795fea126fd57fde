#include "ui/message_editor.h"

#include <cstdint>
#include <string>

#include "base/program_exit.h"
#include "base/short_string.h"
#include "console/console.h"
#include "console/key_table.h"
#include "console/screen.h"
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

struct MessageEditor {
  int line = 1;  // L, the line the cursor keys move to
  int bufferLine = 1;
  ShortString<20> buffer;
  int cursor = 1;  // 1-based in buffer
  bool finished = false;
};

int bufferLength(const MessageEditor& editor) { return static_cast<int>(editor.buffer.size()); }

bool insertable(char key) {
  return key == ' ' || key == '#' || key == '$' || key == '@' || key == '?' ||
         (key >= '/' && key <= '9') || (key >= 'A' && key <= 'Z');
}

void insertCharacter(MessageEditor& editor, char key) {
  if (editor.buffer.size() >= kMessageTextLength) return;
  editor.buffer.insert(static_cast<std::size_t>(editor.cursor - 1), key);
  ++editor.cursor;
}

void backspace(MessageEditor& editor) {
  if (editor.buffer.empty() || editor.cursor <= 1) return;
  editor.buffer.erase(static_cast<std::size_t>(editor.cursor - 2));
  --editor.cursor;
}

void deleteAtCursor(MessageEditor& editor) {
  editor.buffer.erase(static_cast<std::size_t>(editor.cursor - 1));
}

void home(MessageEditor& editor) { editor.cursor = 1; }
void end(MessageEditor& editor) { editor.cursor = bufferLength(editor) + 1; }
void left(MessageEditor& editor) {
  if (editor.cursor > 1) --editor.cursor;
}
void right(MessageEditor& editor) {
  if (editor.cursor <= bufferLength(editor)) ++editor.cursor;
}
void lineUp(MessageEditor& editor) {
  if (editor.line > 1) --editor.line;
}
void lineDown(MessageEditor& editor) {
  if (editor.line < kMessageCount) ++editor.line;
}
void firstLine(MessageEditor& editor) { editor.line = 1; }
void lastLine(MessageEditor& editor) { editor.line = kMessageCount; }
void finish(MessageEditor& editor) { editor.finished = true; }

// Leaves the program as it stands: the edits are not saved.
void leaveProgram(MessageEditor&) {
  console::resetScreen();
  base::endProgram(0);
}

constexpr console::ExtendedBinding<MessageEditor> kExtendedKeys[] = {
    {keys::kDel, deleteAtCursor}, {keys::kHome, home},          {keys::kEnd, end},
    {keys::kLeft, left},          {keys::kRight, right},        {keys::kUp, lineUp},
    {keys::kDown, lineDown},      {keys::kCtrlHome, firstLine}, {keys::kCtrlPgUp, firstLine},
    {keys::kCtrlEnd, lastLine},   {keys::kCtrlPgDn, lastLine},  {keys::kAltT, finish},
    {keys::kAltX, leaveProgram},
};

void carryOutKey(MessageEditor& editor) {
  std::uint8_t key = console::readKey();
  if (key == 0) {
    console::runExtendedKey(kExtendedKeys, console::readKey(), editor);
    return;
  }
  char character = keys::upperCase(key);
  if (insertable(character)) {
    insertCharacter(editor, character);
  } else if (key == keys::kBackspace) {
    backspace(editor);
  } else if (key == keys::kEnter || key == keys::kEsc) {
    finish(editor);
  }
}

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
  console::writeText(editor.buffer);
  console::gotoXY(editor.cursor, 1);
}

}  // namespace

void editMessages() {
  drawPanel();
  MessageEditor editor;
  while (!editor.finished) {
    editor.bufferLine = editor.line;
    editor.buffer = messageTexts.texts[editor.line - 1];
    editor.cursor = bufferLength(editor) + 1;
    while (editor.line == editor.bufferLine && !editor.finished) {
      showLine(editor);
      carryOutKey(editor);
    }
    // The line left keeps what it showed last.
    messageTexts.texts[editor.bufferLine - 1] = editor.buffer;
  }
  saveMessageTexts();
}

}  // namespace kori::ui
