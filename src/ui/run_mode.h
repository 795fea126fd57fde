// SPDX-License-Identifier: GPL-3.0-or-later
// Run mode: Enter sends what the next step of a QSO calls for, as a running
// station works its callers.
#pragma once

namespace kori::ui {

// What Enter does in run mode, by what the entry fields hold: nothing typed
// calls CQ (F1); a call alone sends the call and the exchange (Ins) and goes
// to the number; both filled thank and log ('+'); a number alone goes to the
// call field.
enum class RunStep { CallCq, SendExchange, ThankAndLog, GoToCall };

RunStep nextRunStep();
// Alt+M: switches the mode and shows it.
void toggleRunMode();
// "RUN: Enter sends" on row 5 while the mode is on, blank while it is off.
void showRunMode();

}  // namespace kori::ui
