// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/main_screen.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "log/qso_store.h"
#include "scoring/entity_table.h"
#include "scoring/score.h"
#include "ui/entry.h"
#include "ui/keep_window.h"
#include "ui/keyer_state_display.h"
#include "ui/run_mode.h"
#include "ui/score_display.h"
#include "ui/tour_clock.h"

namespace kori::ui {
namespace {

using contest::state;

// Colours of the main screen.
constexpr int kBlack = 0, kBlue = 1, kCyan = 3, kRed = 4, kLightGrey = 7, kLightRed = 12,
              kWhite = 15;

constexpr int kEscBox = 11;

// The help panel, one text per window row from row 1; empty rows stay blank.
constexpr std::string_view kHelpRows[] = {
    "",
    "  Alt+A   Set Auto-CQ delay",
    "  Alt+E   Edit LOG",
    "  Alt+H   HELP On/Off",
    "  Alt+L   Set PTT delay",
    "  Alt+T   Edit CW TEXTs",
    "  Alt+W   Clear QSO",
    "  Alt+X   Exit program",
    " Pg Up/Dn Set own SENT NR",
    "  Alt+K   Keyboard On/Off",
    "   \x18 \x19   CW speed Up/Down",
    "    *    Half-baud CW",
    "   Ins   Send STN + NR",
    "    +    Send 'TU'+OwnCall",
    "    -    Send 'DE'+OwnCall",
    "   Esc   Stop CW sending",
    "         or Clear Stn/Rcvd",
    "  Alt+M   RUN: Enter sends",
    " Ctrl+S  SOUND ON/OFF",
    "  Alt+N   Still to work",
    "  Alt+S   Statistics",
};

// Columns of a QSO record shown in the recent-QSO window: band, mode, time,
// callsign, sent, received, entity, points (0-based start and width).
struct RecordColumn {
  std::size_t start, width;
};
constexpr RecordColumn kRecentColumns[] = {{6, 3},  {9, 2},  {11, 5}, {16, 12},
                                           {28, 4}, {32, 4}, {36, 4}, {40, 2}};

constexpr int kRecentRows = 6;
constexpr int kShownMultipliers = 28;  // four columns of seven

void writeTourRow(std::string_view label, const scoring::TourCounts& counts) {
  console::writeText(label, 4);
  console::writeNumber(counts.qsos, 6);
  console::writeNumber(counts.points, 6);
  console::writeNumber(counts.multipliers, 5);
}

}  // namespace

void showTitle() {
  console::toneOff();
  console::resetScreen();
  console::openPanel(1, 1, 80, 5, kBlue, kLightRed);
  console::drawFrame(61, 1, 79, 4, kLightRed);
  console::gotoXY(69, 4);
  console::writeText("by QQ0XYZ");
  console::openPanel(63, 2, 77, 3, kRed, kWhite);
  console::writeText("  \"ZT-Veldra\"");
  console::writeLine();
  console::writeText("   KORI_TEST");
}

void showHelpHint() {
  console::openPanel(4, 25, 51, 25, kBlue, kLightGrey);
  console::writeText("Alt+H for HELP");
}

void drawMainScreen() {
  console::openPanel(1, 1, 80, 25, kBlue, kLightGrey);
  console::gotoXY(3, 5);
  console::writeText("Check participations calls:");
  console::drawDoubleFrame(65, 1, 79, 4, kLightRed);
  console::setWindow(66, 2, 78, 3);
  console::writeText(" \"ZT-Veldra\"");
  console::writeLine();
  console::writeText("  KORI_TEST");
  for (int box = 1; box <= kEscBox; ++box) drawFkeyBox(box);

  console::openPanel(2, 14, 50, 25, kBlue, kLightGrey);
  console::writeText("  ");
  console::writeText(state.ownCall);
  console::writeText(" log:");
  console::drawFrame(1, 2, 49, 11, kLightGrey);
  // The clock's digits go between these colons, on the frame's top edge.
  console::gotoXY(39, 2);
  console::writeText("  :  :  ");

  console::openPanel(4, 16, 49, 16, kBlue, kCyan);
  console::writeText("Mc  Md UT    Station      Sent Rec  DXCC Pts");
  setCwKeysHeader(true);
  showHelpHint();
  showKeyerState();
  showRunMode();

  console::openPanel(3, 23, 48, 23, kBlue, kWhite);
  console::writeText(" ");
  console::writeText(state.bandText);
  console::writeText(" ");
  console::writeText(state.modeText);
  console::writeText("   :");
  ui::stepSentNumber(0);
}

void drawFkeyBox(int box) {
  int c = state.fkeyColumn[box - 1];
  // Seven columns, one wider than the frame: the next box's left edge lands
  // on this one's right edge, so neighbours share a border.
  console::openPanel(c + 1, 2, c + 7, 4, kBlue, kLightGrey);
  console::gotoXY(2, 2);
  console::writeText(state.fkeyLabel[box - 1]);
  console::drawFrame(1, 1, 6, 3, kLightGrey);
  console::gotoXY(2, 1);
  if (box == kEscBox) {
    console::writeText("Esc");
  } else {
    console::writeChar('F');
    console::writeNumber(box);
  }
}

void showRecentQsos() {
  console::openPanel(4, 17, 49, 22, kBlue, kLightGrey);
  int count = std::min<int>(state.qsoCount, log::kQsoStoreSlots);
  int first = 1;
  if (count < kRecentRows) {
    // The records stand at the bottom of the window.
    for (int row = count; row < kRecentRows; ++row) console::writeLine();
  } else {
    first = count - kRecentRows + 1;
  }
  for (int number = first; number <= count; ++number) {
    std::string record = log::qsoStore.records[number - 1].str();
    record.resize(42, ' ');
    std::string line;
    for (const RecordColumn& column : kRecentColumns) {
      if (!line.empty()) line.push_back(' ');
      line.append(record, column.start, column.width);
    }
    console::writeText(line);
    if (number < count) console::writeLine();
  }
}

void showResults() {
  console::openPanel(52, 15, 80, 25, kBlue, kLightGrey);
  console::drawFrame(2, 1, 26, 11, kLightGrey);
  console::gotoXY(2, 1);
  console::writeText(" ");
  console::writeText(state.ownCall);
  console::writeText(" results:");
  console::gotoXY(3, 2);
  console::writeText("Tour  QSOs  Pts  Mult");

  console::openPanel(54, 17, 76, 24, kBlue, kLightGrey);
  for (int tour = 1; tour <= scoring::kTours; ++tour) {
    bool current = tour == state.currentTour;
    console::setTextColor(current ? kBlue : kLightGrey);
    console::setBackground(current ? kLightGrey : kBlue);
    writeTourRow(state.tourLabel[tour - 1], scoring::liveScore.totals.tours[tour - 1]);
    console::writeText(" ");
    console::writeLine();
  }
  console::setTextColor(kLightGrey);
  console::setBackground(kBlue);
  writeTourRow(" Sum", scoring::liveScore.totals.sum);
}

void showTourMultipliers() {
  console::openPanel(52, 5, 80, 14, kBlue, kLightGrey);
  console::writeText("   This tour multipliers:");
  console::setTextColor(kWhite);
  int shown = 0;
  int tour = std::clamp<int>(state.currentTour, 1, scoring::kTours);
  int entities = std::min<int>(scoring::entityTable.count, scoring::kEntityLines);
  for (int entity = 1; entity <= entities && shown < kShownMultipliers; ++entity) {
    if (scoring::liveScore.worked.flags[entity - 1][tour - 1] == 0) continue;
    // Filled column by column: seven rows from row 7, columns six apart from 55.
    int x = shown / 7 * 6 + 55;
    int y = shown % 7 + 7;
    console::setWindow(x, y, x + 5, y);
    console::writeText(
        scoring::entityShortName(scoring::entityTable, static_cast<std::uint16_t>(entity)));
    ++shown;
  }
  // Row 14 of the panel, under the grid.
  showScore();
  showTourClock();
}

void showHelp() {
  console::openPanel(52, 5, 78, 25, kRed, kLightGrey);
  // Each row is placed by position: row 2 fills the panel's width exactly,
  // and a line end after it would leave a blank row.
  int row = 1;
  for (std::string_view text : kHelpRows) {
    console::gotoXY(1, row++);
    console::writeText(text);
  }
}

void setTestLamp(bool on) {
  // Lit from inside a send: the window in use and its cursor stay as they were.
  KeepWindow keep;
  console::setWindow(54, 3, 58, 3);
  console::setTextColor(on ? kWhite : kLightGrey);
  console::setBackground(kBlue);
  console::writeText("TEST");
}

void setCwKeysHeader(bool on) {
  if (!on) setTestLamp(false);
  state.cwKeysEnabled = on;
  console::openPanel(3, 1, 20, 1, kBlue, on ? kLightGrey : kBlack);
  console::writeText("CW FUNCs SENDER");
}

}  // namespace kori::ui
