#include "contest/config_file.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/program_exit.h"
#include "contest/contest_state.h"
#include "platform/files.h"

namespace kori::contest {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int twoDigitValue(char tens, char units) { return (tens - '0') * 10 + (units - '0'); }

// Two digits, a leading zero below 10; the line holds no more than 99.
std::string twoDigits(unsigned value) {
  value = std::min(value, 99u);
  return std::string(1, static_cast<char>('0' + value / 10)) + static_cast<char>('0' + value % 10);
}

void readOwnCall(const ShortString<12>& line) { contest.ownCall = line; }

void readPort(const ShortString<12>& line) {
  if (!line.empty() && line[0] >= '1' && line[0] <= '6')
    contest.portChoice = static_cast<std::uint8_t>(line[0] - '0');
}

void readDotLength(const ShortString<12>& line) {
  if (line.size() >= 2 && line[0] >= '2' && line[0] <= '9' && isDigit(line[1]))
    contest.dotLength = static_cast<std::uint16_t>(twoDigitValue(line[0], line[1]));
  contest.dotLength = std::clamp<std::uint16_t>(contest.dotLength, 20, 96);
}

void readDelays(const ShortString<12>& line) {
  if (line.size() >= 2 && isDigit(line[0]) && isDigit(line[1]))
    contest.pttDelay = static_cast<std::uint16_t>(twoDigitValue(line[0], line[1]));
  if (line.size() >= 4 && isDigit(line[2]) && isDigit(line[3]))
    contest.autoCqPause = static_cast<std::uint16_t>(twoDigitValue(line[2], line[3]));
}

// Line n of the file is read by kLineReaders[n - 1]; further lines are ignored.
constexpr void (*kLineReaders[])(const ShortString<12>&) = {readOwnCall, readPort, readDotLength,
                                                            readDelays};

}  // namespace

void readConfigFile() {
  std::vector<std::string> lines;
  // Missing or unreadable: the defaults stand, nothing is shown.
  if (platform::readLines(kConfigFileName, lines) != 0) return;
  platform::makeOwnerWritable(kConfigFileName);
  std::size_t count = std::min(lines.size(), std::size(kLineReaders));
  for (std::size_t i = 0; i < count; ++i)
    kLineReaders[i](ShortString<12>(std::string_view(lines[i])));
}

void writeConfigFile() {
  platform::makeOwnerWritable(kConfigFileName);  // a missing file is no error
  std::string content = contest.ownCall.str() + "\r\n";
  content += std::to_string(contest.portChoice) + "\r\n";
  content += std::to_string(contest.dotLength) + "\r\n";
  content += twoDigits(contest.pttDelay) + twoDigits(contest.autoCqPause) + "\r\n";
  if (int error = platform::replaceFile(kConfigFileName, content)) base::fatalIoError(error);
}

}  // namespace kori::contest
