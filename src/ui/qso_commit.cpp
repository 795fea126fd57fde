// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qso_commit.h"

#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "log/log_file.h"
#include "ui/entry.h"

namespace kori::ui {
namespace {

[[noreturn]] void showDiskWritingError(int error, const std::string& problem) {
  console::resetScreen();
  console::gotoXY(1, 1);
  console::writeText("DISK WRITING ERROR " + std::to_string(error));
  // Which file and why, under the number and again once the screen is gone.
  console::gotoXY(1, 2);
  console::writeText(problem.substr(0, 80));
  console::delayMs(3000);
  // Whoever started the program must not see a failed commit as success.
  base::endProgram(error, "zt-kori: " + problem);
}

}  // namespace

ShortString<4> cutNumbersAsDigits(std::string_view rcvd) {
  const bool hasDigit = rcvd.find_first_of("0123456789") != std::string_view::npos;
  const bool onlyCut = rcvd.find_first_not_of("0123456789TON") == std::string_view::npos;
  if (!hasDigit || !onlyCut) return rcvd;
  std::string digits(rcvd);
  for (char& c : digits) c = c == 'N' ? '9' : c == 'T' || c == 'O' ? '0' : c;
  return std::string_view(digits);
}

void commitEnteredQso(const platform::CivilTime& loggedAt) {
  contest::state.rcvdField = cutNumbersAsDigits(contest::state.rcvdField.view());
  log::CommitResult committed = log::commitQso(loggedAt);
  if (committed.openError != 0) showDiskWritingError(committed.openError, committed.openProblem);
  if (committed.tourChanged) refreshTourPanels();
}

}  // namespace kori::ui
