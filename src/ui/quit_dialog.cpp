// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/quit_dialog.h"

#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/config_file.h"
#include "log/log_export.h"
#include "log/log_file.h"
#include "platform/files.h"
#include "platform/keys.h"
#include "platform/platform.h"
#include "scoring/score.h"

namespace kori::ui {
namespace {

// What the operator reads once the screen is gone: the log with its QSOs and
// claimed score, and the files written beside it.
std::string quitLines(const log::ExportRun& run) {
  const scoring::TourTotals& totals = scoring::liveScore.totals;
  std::string lines = log::logFileName() + ": " + std::to_string(totals.sum.qsos) +
                      (totals.sum.qsos == 1 ? " QSO" : " QSOs") + ", claimed score " +
                      std::to_string(scoring::finalScore(totals));
  if (std::string written = log::writtenFiles(run); !written.empty()) lines += "\nwrote " + written;
  return lines;
}

void restoreFrameLine() {
  console::openPanel(7, 24, 51, 24, 1, 3);
  console::writeText(std::string(43, '\xC4') + '\xD9');
  console::openPanel(51, 24, 51, 24, 1, 1);
}

}  // namespace

void quitDialog() {
  console::openPanel(7, 24, 46, 24, 4, 14);
  console::writeText("   Do you really want to quit?  (Y/N)");
  std::uint8_t key = console::readKey();
  if (key == 0) {
    console::readKey();  // the scan code: the whole key answers "no"
  } else if (key == platform::keys::kEnter || key == 'Y' || key == 'y') {
    // The log's score table first, then the exports, then the settings: a
    // settings file that cannot be written costs the settings alone. The
    // exports' failures are told; the settings' failure is told and ends
    // with its error number.
    log::writeLogTrailer();
    const log::ExportRun run =
        log::writeExports(log::logFileName(), {}, platform::current().utcNow());
    std::string report = log::quitReport(run);
    int settingsError = contest::saveConfigFile();
    if (settingsError != 0) {
      if (!report.empty()) report += '\n';
      report += "zt-kori: " + platform::fileProblemText(contest::kConfigFileName, settingsError,
                                                        platform::FileUse::Write);
    }
    console::resetScreen();
    base::endProgram(settingsError, report, quitLines(run));
  }
  restoreFrameLine();
}

}  // namespace kori::ui
