// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/entry.h"

#include <algorithm>
#include <string>

#include "base/text.h"
#include "console/console.h"
#include "console/line_field.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "contest/sent_number.h"
#include "platform/keys.h"
#include "ui/call_in_hand.h"
#include "ui/clock_notice.h"
#include "ui/main_screen.h"
#include "ui/partial_grid.h"
#include "ui/rate_display.h"
#include "ui/sent_before.h"
#include "ui/tour_clock.h"

namespace kori::ui {

using contest::entryCycle;
using contest::state;

namespace {

constexpr int kBlue = 1, kLightGrey = 7, kWhite = 15;

// Entry line (row 23) and clock places of the main screen.
constexpr int kEntryRow = 23;
constexpr int kCallColumn = 17, kSentColumn = 30, kRcvdColumn = 35;
constexpr int kClockRow = 15;

// Every clock text stands in a window three columns wide.
void writeClockText(int column, int row, int color, std::string_view text) {
  console::setWindow(column, row, column + 2, row);
  console::setTextColor(color);
  console::setBackground(kBlue);
  console::writeText(text);
}

// An editing key: a character, or one of the cursor commands.
struct EditKey {
  bool isCommand = false;
  char character = 0;
  EntryCommand command = EntryCommand::Right;
};

void applyEditKey(EditKey key) {
  bool callActive = entryCycle.activeField == 1;
  console::LineField field = entryField(entryCycle.activeField, contest::kCallFieldLength);
  if (key.isCommand) {
    switch (key.command) {
      case EntryCommand::Home:
        field.home();
        break;
      case EntryCommand::Left:
        field.left();
        break;
      case EntryCommand::Right:
        field.right();
        break;
      case EntryCommand::End:
        field.end();
        break;
      case EntryCommand::Del:
        field.deleteAtCursor();
        break;
    }
  } else if (key.character == platform::keys::kBackspace) {
    // Backspace at the start of the number goes back into the callsign.
    if (!field.backspace() && !callActive) {
      enterField(1);
      return;
    }
  } else if (key.character == platform::keys::kEsc) {
    field.clear();
    // Takes a dupe marker away with the callsign.
    if (callActive) console::openPanel(43, kEntryRow, 49, kEntryRow, kBlue, kBlue);
  } else if (contest::isEntryCharacter(key.character)) {
    field.insert(key.character);
  }
  entryCycle.cursorPos = static_cast<std::uint8_t>(field.cursor());
  storeEntryText(entryCycle.activeField, field.text());
}

void showSentNumber() {
  console::openPanel(kSentColumn, kEntryRow, kSentColumn + 4, kEntryRow, kBlue, kWhite);
  console::writeText(state.sentNumberText);
}

}  // namespace

console::LineField entryField(std::uint8_t number, std::size_t callLimit) {
  console::LineField field({.capacity = number == 1 ? callLimit : contest::kRcvdFieldLength},
                           number == 1 ? state.callField.view() : state.rcvdField.view());
  // The cursor stays inside the field or just behind it.
  field.setCursor(entryCycle.cursorPos);
  return field;
}

void storeEntryText(std::uint8_t number, std::string_view text) {
  if (number == 1) {
    state.callField = text;
    checkPartial();
    showCallInHand();
  } else {
    state.rcvdField = text;
    showSentBefore();  // the earlier-number check follows the number
  }
}

void editEntryKey(char key) {
  applyEditKey(
      {false, platform::keys::upperCase(static_cast<std::uint8_t>(key)), EntryCommand::Right});
}

void editEntryKey(EntryCommand command) { applyEditKey({true, 0, command}); }

void enterField(std::uint8_t number) {
  entryCycle.activeField = number;
  std::size_t length = number == 1 ? state.callField.size() : state.rcvdField.size();
  entryCycle.cursorPos = static_cast<std::uint8_t>(length + 1);
}

void toggleField() { enterField(entryCycle.activeField == 1 ? 2 : 1); }

void redrawActiveField() {
  if (entryCycle.activeField == 1) {
    console::openPanel(kCallColumn, kEntryRow, kCallColumn + 12, kEntryRow, kBlue, kWhite);
    console::writeText(state.callField);
  } else {
    drawRcvdField(rcvdFieldColour());
  }
  console::gotoXY(entryCycle.cursorPos, 1);
}

void drawRcvdField(int colour) {
  console::openPanel(kRcvdColumn, kEntryRow, kRcvdColumn + 4, kEntryRow, kBlue, colour);
  console::writeText(state.rcvdField);
}

void updateClock() {
  platform::CivilTime now = console::utcNow();
  if (now.hour != state.shownHour) {
    state.shownHour = static_cast<std::uint16_t>(now.hour);
    state.hourText = base::twoDigits(static_cast<unsigned>(now.hour));
    writeClockText(40, kClockRow, kLightGrey, state.hourText);
    writeClockText(11, kEntryRow, kWhite, state.hourText);
  }
  if (now.minute != state.shownMinute) {
    state.shownMinute = static_cast<std::uint16_t>(now.minute);
    state.currentTour = contest::tourOfMinute(now.minute);
    if (state.currentTour != state.previousTour) {
      refreshTourPanels();
      checkPartial();    // the worked colours and the dupe are of the new tour
      showCallInHand();  // a new tour makes every entity a new multiplier again
      state.previousTour = state.currentTour;
    }
    state.minuteText = base::twoDigits(static_cast<unsigned>(now.minute));
    writeClockText(43, kClockRow, kLightGrey, state.minuteText);
    writeClockText(14, kEntryRow, kWhite, state.minuteText);
    showRate();
    checkClockWhenDue();
  }
  if (now.second != state.shownSecond) {
    state.shownSecond = static_cast<std::uint16_t>(now.second);
    state.secondText = base::twoDigits(static_cast<unsigned>(now.second));
    writeClockText(46, kClockRow, kLightGrey, state.secondText);
    showTourClock(now);
  }
  redrawActiveField();
}

void refreshTourPanels() {
  if (state.helpShown) return;
  ui::showTourMultipliers();
  ui::showResults();
}

void stepSentNumber(int step) {
  contest::stepSentNumber(state, step);
  showSentNumber();
}

void recomputeSentNumber() {
  contest::recomputeSentNumber(state);
  showSentNumber();
}

}  // namespace kori::ui
