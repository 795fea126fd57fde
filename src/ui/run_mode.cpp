// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/run_mode.h"

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"

namespace kori::ui {
namespace {

using contest::state;

constexpr int kBlue = 1, kYellow = 14;

}  // namespace

RunStep nextRunStep() {
  const bool call = !state.callField.empty(), number = !state.rcvdField.empty();
  if (call && number) return RunStep::ThankAndLog;
  if (call) return RunStep::SendExchange;
  if (number) return RunStep::GoToCall;
  return RunStep::CallCq;
}

void toggleRunMode() {
  state.runMode = !state.runMode;
  showRunMode();
}

void showRunMode() {
  // Between the partial-call heading and the tour panel, yellow on the blue.
  console::openPanel(31, 5, 50, 5, kBlue, kYellow);
  if (state.runMode) console::writeText("RUN: Enter sends");
}

}  // namespace kori::ui
