// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/qso_commit.h"

#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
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

void commitEnteredQso(const platform::CivilTime& loggedAt) {
  log::CommitResult committed = log::commitQso(loggedAt);
  if (committed.openError != 0) showDiskWritingError(committed.openError, committed.openProblem);
  if (committed.tourChanged) refreshTourPanels();
}

}  // namespace kori::ui
