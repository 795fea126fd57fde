// SPDX-License-Identifier: GPL-3.0-or-later
// zt-kori's command-line arguments. Without any the program runs the contest
// screen; every argument names a command that runs without the terminal,
// the devices or the folder lock, and ends the program.
#pragma once

#include <string>
#include <vector>

namespace kori::app {

// Whether the arguments leave the contest screen to run: none at all, or
// only the end of options ("--").
bool runsContestScreen(int argc, char** argv);

// Runs the command that the arguments name (argv[1] on) and returns the exit
// code: 0 done, 1 failed, 2 a wrong argument (the usage goes to standard
// error).
int runCommand(int argc, char** argv);

// Where --init finds the shipped data files: $ZT_KORI_DATA when set; else
// share/zt-kori beside the program's bin/ (wherever the tree was installed or
// unpacked), then the install prefix's, then the source tree's data/ for a
// program run from its build tree. Empty when none is a folder.
std::string findDataFolder();

// A shipped file that --init left out, and the folder's own file that stands
// for it (the same name, or one that differs in case alone).
struct KeptFile {
  std::string present;
  std::string shipped;
};

// What --init did, file by file, in name order.
struct InitResult {
  std::vector<std::string> copied;
  std::vector<KeptFile> kept;       // the working folder had one already
  std::vector<std::string> failed;  // "NAME: reason"
};
// Copies each plain file of dataFolder that workingFolder lacks into it.
InitResult copyMissingDataFiles(const std::string& dataFolder, const std::string& workingFolder);

}  // namespace kori::app
