// SPDX-License-Identifier: GPL-3.0-or-later
// The summary of a contest log as text: the statistics panel's table and
// chart for a log on disk, counted again with the program's own scoring.
#pragma once

#include <string>
#include <vector>

#include "scoring/contest_summary.h"

namespace kori::log {

struct LogSummary {
  std::vector<std::string> errors;   // each a whole sentence naming its file
  std::vector<std::string> notices;  // worth telling, not failures
  std::string text;                  // UTF-8, a line end after every line
};

// Reads the log and sums it up; the rates are those at its latest QSO. A
// missing log or one without a readable QSO line gives an error and no text.
LogSummary summaryOfLog(const std::string& logPath, scoring::BarStyle style);

}  // namespace kori::log
