// SPDX-License-Identifier: GPL-3.0-or-later
#include "contest/config_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "base/text.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "platform/files.h"

namespace kori::contest {
namespace {

int twoDigitValue(char tens, char units) { return (tens - '0') * 10 + (units - '0'); }

// Upper-cased and cut at the first character the call field would not take,
// so the callsign keys, names the log and compares as if typed.
void readOwnCall(std::string_view line) {
  std::string call;
  for (char c : line) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (!isEntryCharacter(c) || call.size() == kCallFieldLength) break;
    call.push_back(c);
  }
  state.ownCall = call;
}

void readPort(std::string_view line) {
  if (!line.empty() && line[0] >= '1' && line[0] <= '6')
    state.portChoice = static_cast<std::uint8_t>(line[0] - '0');
}

// Three digits for the slow dots the automatic CQ reaches (100..196), else
// two from 20 on, as the file has always held them.
void readDotLength(std::string_view line) {
  std::size_t digits = 0;
  while (digits < line.size() && base::isDigit(line[digits])) ++digits;
  const int threeDigits = digits == 3 ? twoDigitValue(line[0], line[1]) * 10 + (line[2] - '0') : 0;
  if (threeDigits >= 100 && threeDigits <= kLongestStoredDot) {
    state.dotLength = static_cast<std::uint16_t>(threeDigits);
  } else if (line.size() >= 2 && line[0] >= '2' && line[0] <= '9' && base::isDigit(line[1])) {
    state.dotLength = static_cast<std::uint16_t>(twoDigitValue(line[0], line[1]));
  }
  state.dotLength = std::clamp(state.dotLength, kShortestStoredDot, kLongestStoredDot);
}

void readDelays(std::string_view line) {
  if (line.size() >= 2 && base::isDigit(line[0]) && base::isDigit(line[1]))
    state.pttDelay = static_cast<std::uint16_t>(twoDigitValue(line[0], line[1]));
  if (line.size() >= 4 && base::isDigit(line[2]) && base::isDigit(line[3]))
    state.autoCqPause = static_cast<std::uint16_t>(twoDigitValue(line[2], line[3]));
}

// The first character alone, as the port line is read: '1' run, '2' search
// and pounce; anything else is off.
void readRunMode(std::string_view line) {
  const char first = line.empty() ? '0' : line[0];
  state.runMode = first == '1'   ? RunMode::Run
                  : first == '2' ? RunMode::SearchAndPounce
                                 : RunMode::Off;
}

void readStillToWork(std::string_view line) {
  state.stillToWorkShown = !line.empty() && line[0] == '1';
}

// Line n of the file is read by kLineReaders[n - 1]; further lines are ignored.
constexpr void (*kLineReaders[])(std::string_view) = {readOwnCall, readPort,    readDotLength,
                                                      readDelays,  readRunMode, readStillToWork};

}  // namespace

void readConfigFile() {
  std::vector<std::string> lines;
  // Missing or unreadable: the defaults stand, nothing is shown.
  if (platform::readLines(kConfigFileName, lines, nullptr, 4096) != 0) return;
  platform::makeOwnerWritable(kConfigFileName);
  std::size_t count = std::min(lines.size(), std::size(kLineReaders));
  for (std::size_t i = 0; i < count; ++i)
    kLineReaders[i](ShortString<12>(std::string_view(lines[i])).view());
}

int saveConfigFile() {
  platform::makeOwnerWritable(kConfigFileName);  // a missing file is no error
  std::string content = state.ownCall.str() + "\r\n";
  content += std::to_string(state.portChoice) + "\r\n";
  content += std::to_string(state.dotLength) + "\r\n";
  // Two digits each; the line holds no more than 99.
  content += base::twoDigits(std::min<unsigned>(state.pttDelay, 99)) +
             base::twoDigits(std::min<unsigned>(state.autoCqPause, 99)) + "\r\n";
  // Off writes the four lines of older runs, which read back as off.
  if (state.runMode == RunMode::Run) content += "1\r\n";
  if (state.runMode == RunMode::SearchAndPounce) content += "2\r\n";
  // The sixth line needs the fifth before it, "0" when Enter sends nothing.
  if (state.stillToWorkShown) {
    if (state.runMode == RunMode::Off) content += "0\r\n";
    content += "1\r\n";
  }
  return platform::replaceFile(kConfigFileName, content);
}

void writeConfigFile() {
  if (int error = saveConfigFile()) {
    base::fatalFileError(
        error, platform::fileProblemText(kConfigFileName, error, platform::FileUse::Write));
  }
}

}  // namespace kori::contest
