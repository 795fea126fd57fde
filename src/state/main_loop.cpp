#include "state/main_loop.h"

#include "console/console.h"
#include "console/main_screen.h"
#include "console/screen.h"
#include "cw/messages.h"
#include "cw/morse.h"
#include "log/log_file.h"
#include "scoring/entity_table.h"
#include "scoring/tour_totals.h"
#include "setup/startup_dialogs.h"
#include "state/contest_state.h"
#include "state/dispatch.h"
#include "state/entry.h"

namespace kori::state {

ProgramExit runProgram() {
  try {
    console::setBreakCheck(false);
    startUp();
    for (;;) runQsoCycle();
  } catch (ProgramExit& exit) {
    return exit;
  }
}

void startUp() {
  console::showTitle();
  setup::checkMemory();
  cw::initMorseTable();
  cw::loadMessageTexts();
  scoring::loadEntityTable();
  scoring::resetScoring();
  setup::ownCallDialog();
  console::drawMainScreen();
}

void runQsoCycle() {
  clearEntry();
  for (;;) {
    while (!entryCycle.commitRequested && !contest.entryReset) dispatchKey();
    if (!entryCycle.commitRequested) return;
    if (!contest.callField.empty() && !contest.rcvdField.empty()) break;
    // A field was emptied after Enter during a send: such a line would not
    // replay. Alt+W drops the QSO; a correction goes on with it.
    entryCycle.commitRequested = false;
    if (contest.entryReset) return;
  }
  contest.qsoTimeText = log::currentTimeText().view().substr(0, 5);
  contest.lastCall = contest.callField;
  contest.lastSentNumberText = contest.sentNumberText;
  log::commitQso();
  stepSentNumber(+1);
}

void clearEntry() {
  entryCycle = EntryCycle{};
  contest.dupeFlag = false;
  contest.callField.clear();
  contest.rcvdField.clear();
  contest.entryReset = false;
  console::showRecentQsos();
  console::showResults();
  console::showTourMultipliers();
  console::openPanel(35, 23, 49, 23, 1, 15);
}

}  // namespace kori::state
