// SPDX-License-Identifier: GPL-3.0-or-later
// The commit of an entered QSO as the main screen sees it.
#pragma once

#include "platform/platform.h"

namespace kori::ui {

// Commits the QSO in hand, dated by the moment its time was taken
// (log::commitQso). A log that cannot be opened
// clears the screen to "DISK WRITING ERROR " and its error number for 3 s and
// ends the program with that number, so whoever started it sees the failure;
// a QSO that moved the contest to another tour redraws the tour panels.
void commitEnteredQso(const platform::CivilTime& loggedAt);

}  // namespace kori::ui
