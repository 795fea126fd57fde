// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/log_editor.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "console/console.h"
#include "console/field_keys.h"
#include "console/key_table.h"
#include "console/line_field.h"
#include "console/screen.h"
#include "console/typed_key.h"
#include "contest/contest_state.h"
#include "platform/keys.h"
#include "scoring/partial_pattern.h"
#include "ui/bottom_notice.h"
#include "ui/log_messages.h"
#include "ui/main_screen.h"

namespace kori::ui {

using contest::state;

using log::QsoRecord;
using log::qsoStore;
namespace {

namespace keys = platform::keys;

constexpr int kBlack = 0;
constexpr int kBlue = 1;
constexpr int kLightGrey = 7;
constexpr int kYellow = 14;

// The rows stand over the recent-QSO window, one column wider on the left.
constexpr int kLeftColumn = 3;
constexpr int kRightColumn = 49;
constexpr int kRowWidth = kRightColumn - kLeftColumn + 1;  // 47
constexpr int kFirstRow = 17;
constexpr int kMostRows = 6;
// What the operator edits is the row up to the received number (columns
// 1..36, its blanks at the end cut off): the cursor stays from the band to
// just behind that text. Entity and points are drawn after it and cannot be
// reached, so typing never pushes them off the row; a row grows only as far
// as the window still shows them.
constexpr std::size_t kEditableColumns = 36;
constexpr std::size_t kFirstCursor = 2;
constexpr std::size_t kKeptShownWidth = 8;  // " EEEE PP"
// The window's last column stays free: a write into it would scroll the
// one-line window.
constexpr std::size_t kEditableLength = std::size_t{kRowWidth} - 1 - kKeptShownWidth;  // 38

// Record columns (0-based start, width) in the order of the row.
struct Column {
  std::size_t start, width;
};
constexpr std::array<Column, 8> kRowColumns = {
    {{6, 3}, {9, 2}, {11, 5}, {16, 12}, {28, 4}, {32, 4}, {36, 4}, {40, 2}}};
// The six fields an edited row gives back, by their widths.
constexpr std::array<std::size_t, 6> kEditedWidths = {3, 2, 5, 12, 4, 4};
constexpr std::size_t kKeptStart = 36;  // entity and points
constexpr std::size_t kKeptWidth = 6;
constexpr std::size_t kRecordCallStart = kRowColumns[3].start;
constexpr std::size_t kRecordCallWidth = kRowColumns[3].width;
constexpr std::size_t kRowCallColumn = 15;  // where a search leaves the cursor

// The search prompt on the bottom row, over the help hint and the notices.
constexpr int kPromptRow = 25, kPromptFirstColumn = 4, kPromptLastColumn = 51;
constexpr std::string_view kSearchPrompt = "Find call (? any): ";
constexpr std::size_t kSearchLength = 12;

struct LogEditor {
  int rows = 0;  // editorRows, fixed while the editor runs
  int top = 0;   // editorTop: records above the first row
  int row = 1;   // editorRow, 1..rows
  std::array<ShortString<46>, kMostRows> rowTexts;
  // The editable part of the row with the cursor, which keeps its column
  // from row to row as far as the next row's text reaches. A full row takes
  // no more characters.
  console::LineField rowText{{.capacity = kEditableLength, .firstCursor = kFirstCursor}};
  bool cursorPlaced = false;  // the first row entered puts it behind the text
  ShortString<6> keptColumns;
  bool rowChanged = false;
  bool logChanged = false;
  bool leave = false;
  // Ctrl+F: the text typed, and what the last search found with it.
  console::LineField searchText{{.capacity = kSearchLength}};
  ShortString<12> foundText;
  int foundRecord = 0;          // 0: nothing found yet
  std::size_t placeCursor = 0;  // the next row entered puts the cursor here
};

int lastTop(const LogEditor& editor) { return state.qsoCount - editor.rows; }

QsoRecord& recordAt(int number) { return qsoStore.records[static_cast<std::size_t>(number - 1)]; }

void typeCharacter(LogEditor& editor, std::uint8_t character) {
  if (editor.rowText.insert(static_cast<char>(character))) editor.rowChanged = true;
}

// The row up to the received number, without the blanks that end it.
std::string_view editablePart(std::string_view row) {
  row = row.substr(0, std::min(row.size(), kEditableColumns));
  while (!row.empty() && row.back() == ' ') row.remove_suffix(1);
  return row;
}

void requestLeave(LogEditor& editor, std::uint8_t) { editor.leave = true; }
void up(LogEditor& editor, std::uint8_t) {
  if (editor.row > 1) {
    --editor.row;
  } else if (editor.top > 0) {
    --editor.top;
  }
}
void down(LogEditor& editor, std::uint8_t) {
  if (editor.row < editor.rows) {
    ++editor.row;
  } else if (editor.top < lastTop(editor)) {
    ++editor.top;
  }
}
// Paging keeps the row: the records move under the cursor.
void pageUp(LogEditor& editor, std::uint8_t) { editor.top = editor.top > 4 ? editor.top - 5 : 0; }
void pageDown(LogEditor& editor, std::uint8_t) {
  if (2 * editor.rows + editor.top < state.qsoCount) {
    editor.top += editor.rows;
  } else {
    editor.top = lastTop(editor);
  }
}
void lastRecord(LogEditor& editor, std::uint8_t) {
  editor.top = lastTop(editor);
  editor.row = editor.rows;
}
void firstRecord(LogEditor& editor, std::uint8_t) {
  editor.top = 0;
  editor.row = 1;
}

using console::onCharacter;
using console::onCharacters;
using console::onExtended;

void searchCall(LogEditor& editor, std::uint8_t);

constexpr console::KeyBinding<LogEditor> kKeys[] = {
    onCharacter<LogEditor>(' ', typeCharacter),
    // '/', the digits and ':' are one run of codes.
    onCharacters<LogEditor>('/', ':', typeCharacter),
    onCharacters<LogEditor>('A', 'Z', typeCharacter),
    onCharacter<LogEditor>(keys::kEnter, requestLeave),
    onCharacter<LogEditor>(keys::kEsc, requestLeave),
    onExtended<LogEditor>(keys::kAltE, requestLeave),
    onExtended<LogEditor>(keys::kAltX, requestLeave),
    onExtended<LogEditor>(keys::kUp, up),
    onExtended<LogEditor>(keys::kDown, down),
    onExtended<LogEditor>(keys::kPgUp, pageUp),
    onExtended<LogEditor>(keys::kPgDn, pageDown),
    onExtended<LogEditor>(keys::kCtrlEnd, lastRecord),
    onExtended<LogEditor>(keys::kCtrlPgDn, lastRecord),
    onExtended<LogEditor>(keys::kCtrlHome, firstRecord),
    onExtended<LogEditor>(keys::kCtrlPgUp, firstRecord),
    onCharacter<LogEditor>(keys::kCtrlF, searchCall),
};

// The latest record before record `before` whose call holds the text ('?'
// any one character); 0 when none does.
int findCallBefore(std::string_view text, int before) {
  for (int number = before - 1; number >= 1; --number) {
    std::string_view record = recordAt(number).view();
    std::string_view key =
        record.substr(std::min(record.size(), kRecordCallStart), kRecordCallWidth);
    if (scoring::findPattern(scoring::callOfKey(key), text) != std::string_view::npos)
      return number;
  }
  return 0;
}

// Shows the record with the cursor on its call: a row in view is stepped to,
// otherwise the records move under the row the cursor stands on.
void goToRecord(LogEditor& editor, int number) {
  if (number > editor.top && number <= editor.top + editor.rows) {
    if (number - editor.top == editor.row) {
      editor.rowText.setCursor(kRowCallColumn);
      return;
    }
  } else {
    editor.top = std::clamp(number - editor.row, 0, lastTop(editor));
  }
  editor.row = number - editor.top;
  editor.placeCursor = kRowCallColumn;
}

struct SearchPrompt {
  enum class Answer { none, typed, find, leave } answer = Answer::none;
  console::LineField& text;
};

void typeSearch(SearchPrompt& prompt, std::uint8_t character) {
  prompt.text.insert(static_cast<char>(character));
  prompt.answer = SearchPrompt::Answer::typed;
}
void findSearch(SearchPrompt& prompt, std::uint8_t) { prompt.answer = SearchPrompt::Answer::find; }
void leaveSearch(SearchPrompt& prompt, std::uint8_t) {
  prompt.answer = SearchPrompt::Answer::leave;
}

constexpr console::KeyBinding<SearchPrompt> kSearchKeys[] = {
    console::onCharacters<SearchPrompt>('/', '9', typeSearch),
    console::onCharacter<SearchPrompt>('?', typeSearch),
    console::onCharacters<SearchPrompt>('A', 'Z', typeSearch),
    console::onCharacter<SearchPrompt>(keys::kEnter, findSearch),
    console::onCharacter<SearchPrompt>(keys::kEsc, leaveSearch),
};

void showSearchPrompt(const console::LineField& text, bool notFound) {
  console::openPanel(kPromptFirstColumn, kPromptRow, kPromptLastColumn, kPromptRow, kBlue, kYellow);
  console::writeText(kSearchPrompt);
  console::writeText(text.text());
  const int fieldColumn = static_cast<int>(kSearchPrompt.size());
  if (notFound) {
    console::gotoXY(fieldColumn + static_cast<int>(kSearchLength) + 2, 1);
    console::writeText("not found");
  }
  console::gotoXY(fieldColumn + static_cast<int>(text.cursor()), 1);
}

// Ctrl+F: asks for a call or a part of one and goes to the latest QSO whose
// call holds it; the same text again finds the one before. Esc leaves the
// cursor where it stands; a text no QSO holds keeps the prompt open.
void searchCall(LogEditor& editor, std::uint8_t) {
  bool notFound = false;
  for (;;) {
    showSearchPrompt(editor.searchText, notFound);
    SearchPrompt prompt{.text = editor.searchText};
    const console::TypedKey key = console::readTypedKey();
    if (!console::runKey(kSearchKeys, key, prompt)) console::editField(editor.searchText, key);
    if (prompt.answer == SearchPrompt::Answer::leave) break;
    if (prompt.answer != SearchPrompt::Answer::find) {
      notFound = false;
      continue;
    }
    const std::string_view text = editor.searchText.text();
    const bool again = editor.foundRecord != 0 && editor.foundText == text;
    const int found = findCallBefore(text, again ? editor.foundRecord : state.qsoCount + 1);
    notFound = found == 0;
    if (notFound) continue;
    editor.foundText = text;
    editor.foundRecord = found;
    goToRecord(editor, found);
    break;
  }
  ui::showHelpHint();
  bottomNotices.redraw();
}

void drawRows(LogEditor& editor) {
  console::openPanel(kLeftColumn, kFirstRow, kRightColumn, kFirstRow + kMostRows - 1, kLightGrey,
                     kBlack);
  for (int row = 1; row <= editor.rows; ++row) {
    editor.rowTexts[row - 1] = editorRowOf(recordAt(editor.top + row));
    console::gotoXY(1, row);
    console::writeText(editor.rowTexts[row - 1]);
  }
}

void showEditedRow(const LogEditor& editor) {
  int screenRow = kFirstRow - 1 + editor.row;
  console::openPanel(kLeftColumn, screenRow, kRightColumn, screenRow, kLightGrey, kBlack);
  std::string shown(editor.rowText.text());
  shown.resize(std::max(shown.size(), kEditableColumns), ' ');
  std::string_view kept = editor.keptColumns.view();
  shown.append(" ").append(kept.substr(0, 4)).append(" ").append(kept.substr(4));
  console::writeText(shown);
  console::gotoXY(static_cast<int>(editor.rowText.cursor()), 1);
}

// Edits one row until the cursor leaves it or a leave key comes; a changed
// row goes into its record.
void editRow(LogEditor& editor) {
  const int enteredTop = editor.top;
  const int enteredRow = editor.row;
  QsoRecord& record = recordAt(enteredTop + enteredRow);
  editor.rowText.replaceText(editablePart(editor.rowTexts[enteredRow - 1].view()));
  if (editor.placeCursor != 0) {
    editor.rowText.setCursor(std::exchange(editor.placeCursor, 0));
    editor.cursorPlaced = true;
  } else if (editor.cursorPlaced) {
    editor.rowText.setCursor(editor.rowText.cursor());
  } else {
    editor.rowText.end();  // behind the received number
    editor.cursorPlaced = true;
  }
  ShortString<44> padded = record;
  padded.padTo(44);
  editor.keptColumns = padded.view().substr(kKeptStart, kKeptWidth);
  editor.rowChanged = false;

  while (editor.row == enteredRow && editor.top == enteredTop && !editor.leave) {
    showEditedRow(editor);
    console::TypedKey key = console::readTypedKey();
    if (console::runKey(kKeys, key, editor)) continue;
    if (console::editField(editor.rowText, key) == console::FieldKey::edited)
      editor.rowChanged = true;
  }
  if (!editor.rowChanged) return;
  record = recordFromRow(record, editor.rowText.text(), editor.keptColumns);
  editor.rowTexts[enteredRow - 1] = editorRowOf(record);
  editor.logChanged = true;
}

void restoreMainScreen() {
  console::openPanel(kLeftColumn, kFirstRow, kLeftColumn, kFirstRow + kMostRows - 1, kBlue,
                     kLightGrey);
  // The title stood on the log frame's top line: draw the line again.
  console::setWindow(20, 15, 35, 15);
  console::writeText(std::string(14, '\xC4'));
  ui::showRecentQsos();
  ui::showResults();
}

}  // namespace

ShortString<46> editorRowOf(const QsoRecord& record) {
  std::string columns = record.str();
  columns.resize(42, ' ');
  std::string row;
  for (const Column& column : kRowColumns)
    row.append(" ").append(columns, column.start, column.width);
  return ShortString<46>(row);
}

ShortString<12> nextEditToken(ShortString<54>& rowText) {
  std::size_t blanks = 0;
  while (blanks < rowText.size() && rowText[blanks] == ' ') ++blanks;
  rowText.erase(0, blanks);
  std::size_t blank = rowText.view().find(' ');
  if (blank == std::string_view::npos) return {};
  ShortString<12> token = rowText.view().substr(0, blank);
  rowText.erase(0, blank);
  return token;
}

QsoRecord recordFromRow(const QsoRecord& old, ShortString<54> rowText,
                        std::string_view keptColumns) {
  rowText.append(std::string(40, ' '));
  std::string record = old.str().substr(0, 6);
  record.resize(6, ' ');
  for (std::size_t width : kEditedWidths) {
    std::string token = nextEditToken(rowText).str();
    token.resize(width, ' ');
    record += token;
  }
  std::string kept(keptColumns.substr(0, kKeptWidth));
  kept.resize(kKeptWidth, ' ');
  return QsoRecord(record + kept);
}

void editLog() {
  console::openPanel(20, 15, 33, 15, kBlue, kYellow);
  console::writeText(" LOG EDITION:");
  const ShortString<12> savedCall = state.callField;
  const ShortString<4> savedRcvd = state.rcvdField;

  // The editor opens on the last logged QSO with the last six shown.
  LogEditor editor;
  editor.rows = std::min<int>(state.qsoCount, kMostRows);
  editor.top = state.qsoCount - editor.rows;
  editor.row = editor.rows;

  while (!editor.leave) {
    const int drawnTop = editor.top;
    drawRows(editor);
    // A row left behind keeps what it showed until the rows are drawn again.
    while (editor.top == drawnTop && !editor.leave) editRow(editor);
  }

  if (editor.logChanged) rewriteEditedLog();
  restoreMainScreen();
  state.callField = savedCall;
  state.rcvdField = savedRcvd;
}

}  // namespace kori::ui
