// SPDX-License-Identifier: GPL-3.0-or-later
// The Enter-sends modes: Enter sends what the next step of a QSO calls for,
// as a running station works its callers or a searching one pounces.
#pragma once

namespace kori::ui {

// What Enter does in an Enter-sends mode, by what the entry fields hold.
// Running: nothing typed calls CQ (F1); a call alone sends the call and the
// exchange (Ins) and goes to the number; both filled thank and log ('+').
// Searching: nothing typed sends the own call (F4); a call alone sends it too
// and goes to the number; both filled send the exchange (F2) and log. In
// both, a number alone goes to the call field, and a call that is a dupe in
// this tour, with no number, gets "QSO B4" (F8) once and stays.
enum class RunStep {
  CallCq,
  SendExchange,
  ThankAndLog,
  GoToCall,
  SendOwnCall,
  SendOwnCallAndGoToNumber,
  SendExchangeAndLog,
  WarnDupe,
};

// REQUIRES: contest::state.runMode is not Off.
RunStep nextRunStep();
// Alt+M: off, run, search and pounce, off again; shows the mode.
void stepRunMode();
// "RUN: Enter sends" or "S&P: Enter sends" on row 5, blank while off.
void showRunMode();

}  // namespace kori::ui
