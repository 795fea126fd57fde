#include "ui/entry.h"

#include <algorithm>
#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "platform/keys.h"
#include "scoring/dupe_table.h"
#include "ui/main_screen.h"

namespace kori::ui {

using contest::contest;
using contest::entryCycle;
namespace {

constexpr int kBlue = 1, kLightGrey = 7, kWhite = 15;

// Entry line (row 23) and clock places of the main screen.
constexpr int kEntryRow = 23;
constexpr int kCallColumn = 17, kSentColumn = 30, kRcvdColumn = 35;
constexpr int kClockRow = 15;

constexpr std::size_t kCallLimit = 12;
constexpr std::size_t kRcvdLimit = 4;

bool isFieldCharacter(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || c == '/' || c == '?';
}

std::string twoDigits(int value) {
  return std::string(1, static_cast<char>('0' + value / 10 % 10)) +
         static_cast<char>('0' + value % 10);
}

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
  std::string text = callActive ? contest.callField.str() : contest.rcvdField.str();
  std::size_t limit = callActive ? kCallLimit : kRcvdLimit;
  std::size_t n = text.size();
  auto& cursor = entryCycle.cursorPos;
  // The cursor stays inside the field or just behind it.
  cursor = static_cast<std::uint8_t>(std::clamp<std::size_t>(cursor, 1, n + 1));

  if (key.isCommand) {
    switch (key.command) {
      case EntryCommand::Right:
        if (cursor < n + 1) ++cursor;
        break;
      case EntryCommand::End:
        cursor = static_cast<std::uint8_t>(n + 1);
        break;
      case EntryCommand::Del:
        if (cursor <= n) text.erase(cursor - 1, 1);
        break;
    }
  } else if (key.character == platform::keys::kBackspace) {
    if (n > 0 && cursor > 1) {
      text.erase(cursor - 2, 1);
      --cursor;
    } else if (!callActive) {
      entryCycle.activeField = 1;
      cursor = static_cast<std::uint8_t>(contest.callField.size() + 1);
    }
  } else if (key.character == platform::keys::kEsc) {
    text.clear();
    cursor = 1;
    // Takes a dupe marker away with the callsign.
    if (callActive) console::openPanel(43, kEntryRow, 49, kEntryRow, kBlue, kBlue);
  } else if (isFieldCharacter(key.character)) {
    if (n < limit) {
      text.insert(cursor - 1, 1, key.character);
      ++cursor;
    }
  }

  if (callActive) {
    contest.callField = text;
    scoring::checkPartial();
  } else {
    contest.rcvdField = text;
  }
}

}  // namespace

void editEntryKey(char key) {
  applyEditKey(
      {false, platform::keys::upperCase(static_cast<std::uint8_t>(key)), EntryCommand::Right});
}

void editEntryKey(EntryCommand command) { applyEditKey({true, 0, command}); }

void toggleField() {
  if (entryCycle.activeField == 1) {
    entryCycle.activeField = 2;
    entryCycle.cursorPos = static_cast<std::uint8_t>(contest.rcvdField.size() + 1);
  } else {
    entryCycle.activeField = 1;
    entryCycle.cursorPos = static_cast<std::uint8_t>(contest.callField.size() + 1);
  }
}

void redrawActiveField() {
  if (entryCycle.activeField == 1) {
    console::openPanel(kCallColumn, kEntryRow, kCallColumn + 12, kEntryRow, kBlue, kWhite);
    console::writeText(contest.callField);
  } else {
    console::openPanel(kRcvdColumn, kEntryRow, kRcvdColumn + 4, kEntryRow, kBlue, kWhite);
    console::writeText(contest.rcvdField);
  }
  console::gotoXY(entryCycle.cursorPos, 1);
}

void updateClock() {
  platform::CivilTime now = console::utcNow();
  if (now.hour != contest.shownHour) {
    contest.shownHour = static_cast<std::uint16_t>(now.hour);
    contest.hourText = twoDigits(now.hour);
    writeClockText(40, kClockRow, kLightGrey, contest.hourText);
    writeClockText(11, kEntryRow, kWhite, contest.hourText);
  }
  if (now.minute != contest.shownMinute) {
    contest.shownMinute = static_cast<std::uint16_t>(now.minute);
    // Tours are ten minutes: minute div 10 + 1.
    contest.currentTour = static_cast<std::uint8_t>(now.minute / 10 + 1);
    if (contest.currentTour != contest.previousTour) {
      refreshTourPanels();
      contest.previousTour = contest.currentTour;
    }
    contest.minuteText = twoDigits(now.minute);
    writeClockText(43, kClockRow, kLightGrey, contest.minuteText);
    writeClockText(14, kEntryRow, kWhite, contest.minuteText);
  }
  if (now.second != contest.shownSecond) {
    contest.shownSecond = static_cast<std::uint16_t>(now.second);
    contest.secondText = twoDigits(now.second);
    writeClockText(46, kClockRow, kLightGrey, contest.secondText);
  }
  redrawActiveField();
}

void refreshTourPanels() {
  if (contest.helpShown) return;
  ui::showTourMultipliers();
  ui::showResults();
}

void stepSentNumber(int step) {
  contest.lastSentNumberText = contest.sentNumberText;
  contest.sentNumber = static_cast<std::uint16_t>(contest.sentNumber + step);
  std::string digits = std::to_string(contest.sentNumber);
  if (contest.sentNumber >= 1 && contest.sentNumber <= 9) {
    digits = "00" + digits;
  } else if (contest.sentNumber >= 10 && contest.sentNumber <= 99) {
    digits = "0" + digits;
  }
  contest.sentNumberText = digits;  // keeps the first four characters
  console::openPanel(kSentColumn, kEntryRow, kSentColumn + 4, kEntryRow, kBlue, kWhite);
  console::writeText(contest.sentNumberText);
}

void recomputeSentNumber() {
  std::string digits;
  for (char c : contest.sentNumberText.view())
    if (c >= '0' && c <= '9') digits.push_back(c);
  contest.sentNumberText = digits;
  contest.sentNumber = digits.empty() ? 0 : static_cast<std::uint16_t>(std::stoi(digits));
  stepSentNumber(+1);
}

}  // namespace kori::ui
