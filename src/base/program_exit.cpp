// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/program_exit.h"

#include <cstring>

namespace kori::base {

void endProgram(int code, std::string report, std::string output) {
  throw ProgramExit{code, std::move(report), std::move(output)};
}

void fatalIoError(int errorNumber) {
  std::string report =
      "zt-kori: I/O error " + std::to_string(errorNumber) + " (" + std::strerror(errorNumber) + ")";
  throw ProgramExit{errorNumber, std::move(report), {}};
}

void fatalFileError(int errorNumber, const std::string& problem) {
  throw ProgramExit{
      errorNumber, "zt-kori: " + problem + " (error " + std::to_string(errorNumber) + ")", {}};
}

}  // namespace kori::base
