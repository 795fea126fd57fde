// SPDX-License-Identifier: GPL-3.0-or-later
// Ending the program from anywhere: every end travels to main as a
// ProgramExit, so one path restores the terminal and puts the key line idle,
// and tests can observe an end and its code without the test process exiting.
#pragma once

#include <string>

namespace kori::base {

struct ProgramExit {
  int code = 0;
  std::string report;  // printed on standard error once the terminal is restored
  std::string output;  // printed on standard output before it
};

// Orderly end: the caller has reset the screen as it wants it left.
[[noreturn]] void endProgram(int code = 0, std::string report = {}, std::string output = {});

// A failed read, write or close of an open file: ends with the error number
// (errno) as exit code and a short report.
[[noreturn]] void fatalIoError(int errorNumber);
// The same for a file that the problem names ("QQ3ABC.log is a FIFO, not a
// plain file"): the report is the problem and the error number.
[[noreturn]] void fatalFileError(int errorNumber, const std::string& problem);

}  // namespace kori::base
