// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_loop.h"

#include "app/dispatch.h"
#include "app/start_up.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "log/log_file.h"
#include "ui/entry.h"
#include "ui/main_screen.h"
#include "ui/partial_grid.h"
#include "ui/qso_commit.h"
#include "ui/rate_display.h"

namespace kori::app {

using contest::state;

using contest::entryCycle;
using ui::stepSentNumber;

base::ProgramExit runProgram() {
  try {
    console::setBreakCheck(false);
    startUp();
    for (;;) runQsoCycle();
  } catch (base::ProgramExit& exit) {
    return exit;
  }
}

void runQsoCycle() {
  clearEntry();
  for (;;) {
    while (!entryCycle.commitRequested && !state.entryReset) dispatchKey();
    if (!entryCycle.commitRequested) return;
    if (!state.callField.empty() && !state.rcvdField.empty()) break;
    // A field was emptied after Enter during a send: such a line would not
    // replay. Alt+W drops the QSO; a correction goes on with it.
    entryCycle.commitRequested = false;
    if (state.entryReset) return;
  }
  // One reading of the clock for the QSO's date and time.
  const platform::CivilTime loggedAt = console::utcNow();
  state.qsoTimeText = log::timeTextOf(loggedAt).view().substr(0, 5);
  state.lastCall = state.callField;
  state.lastSentNumberText = state.sentNumberText;
  ui::commitEnteredQso(loggedAt);
  stepSentNumber(+1);
}

void clearEntry() {
  entryCycle = contest::EntryCycle{};
  // A key typed ahead belonged to the QSO just logged or dropped.
  state.pendingKey = {};
  state.dupeFlag = false;
  state.callField.clear();
  state.rcvdField.clear();
  state.entryReset = false;
  ui::showRecentQsos();
  ui::showResults();
  ui::showTourMultipliers();
  ui::showRate();
  ui::checkPartial();  // the grid and the marker clear with the field, the list shows
  console::openPanel(35, 23, 49, 23, 1, 15);
}

}  // namespace kori::app
