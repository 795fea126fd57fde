// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run_mode.h"

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "scoring/dupe_table.h"

namespace kori::ui {
namespace {

using contest::RunMode;
using contest::state;

constexpr int kBlue = 1, kYellow = 14;

// The steps by [a call is typed][a number is typed].
using StepTable = RunStep[2][2];
constexpr StepTable kRunningSteps = {{RunStep::CallCq, RunStep::GoToCall},
                                     {RunStep::SendExchange, RunStep::ThankAndLog}};
constexpr StepTable kSearchingSteps = {
    {RunStep::SendOwnCall, RunStep::GoToCall},
    {RunStep::SendOwnCallAndGoToNumber, RunStep::SendExchangeAndLog}};

// Below two characters the partial check keeps the flag of the call before.
bool callIsDupe() {
  return state.dupeFlag && state.callField.size() >= scoring::kShortestPartialCall;
}

}  // namespace

RunStep nextRunStep() {
  const bool call = !state.callField.empty(), number = !state.rcvdField.empty();
  // Once warned, the same call is worked as any other: the operator decided.
  if (call && !number && callIsDupe() && contest::entryCycle.dupeWarnedCall != state.callField)
    return RunStep::WarnDupe;
  const StepTable& steps =
      state.runMode == RunMode::SearchAndPounce ? kSearchingSteps : kRunningSteps;
  return steps[call][number];
}

void stepRunMode() {
  state.runMode = state.runMode == RunMode::Off   ? RunMode::Run
                  : state.runMode == RunMode::Run ? RunMode::SearchAndPounce
                                                  : RunMode::Off;
  showRunMode();
}

void showRunMode() {
  // Between the partial-call heading and the tour panel, yellow on the blue.
  console::openPanel(31, 5, 50, 5, kBlue, kYellow);
  if (state.runMode == RunMode::Run) console::writeText("RUN: Enter sends");
  if (state.runMode == RunMode::SearchAndPounce) console::writeText("S&P: Enter sends");
}

}  // namespace kori::ui
