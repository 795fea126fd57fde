// SPDX-License-Identifier: GPL-3.0-or-later
// The commit of an entered QSO as the main screen sees it.
#pragma once

#include <string_view>

#include "base/short_string.h"
#include "platform/platform.h"

namespace kori::ui {

// A number copied as cut numbers, as digits: with at least one digit and
// nothing but T, O and N besides, T and O are 0 and N is 9 (TT5 is 005, 1N
// is 19). Any other text is kept as typed, letters and all.
ShortString<4> cutNumbersAsDigits(std::string_view rcvd);

// Commits the QSO in hand, its cut numbers as digits, dated by the moment its time was taken
// (log::commitQso). A log that cannot be opened
// clears the screen to "DISK WRITING ERROR " and its error number for 3 s and
// ends the program with that number, so whoever started it sees the failure;
// a QSO that moved the contest to another tour redraws the tour panels.
void commitEnteredQso(const platform::CivilTime& loggedAt);

}  // namespace kori::ui
