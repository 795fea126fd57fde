// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the built zt-kori-export as an operator does: in a folder, with its
// standard output and error caught.
#pragma once

#include <string>
#include <vector>

namespace kori::testing {

struct CommandResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

// Runs the command with arguments in workDir (the current folder); its
// output goes through two files there that are removed afterwards.
CommandResult runExportCommand(const std::string& workDir,
                               const std::vector<std::string>& arguments);

}  // namespace kori::testing
