// SPDX-License-Identifier: GPL-3.0-or-later
// Station.lst: the operator's own Cabrillo header lines, "TAG: value" one a
// line, '#' lines, blank lines and empty values ignored. Read for each export;
// a line that cannot go into a Cabrillo header is told by its number and left
// out, and never stops the export. Cabrillo is ASCII: a value with any byte
// outside printable ASCII is left out, since readers that split lines the
// Unicode way would find line ends (and fake QSO lines) inside it. A category
// value outside the Cabrillo 3.0 lists is kept (a sponsor may have its own)
// but named, so it is seen before the file is sent.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kori::log {

inline constexpr std::string_view kStationFileName = "Station.lst";
// A header file is a few dozen lines; anything larger is not one.
inline constexpr std::size_t kMostStationFileBytes = std::size_t{64} << 10;
// Cabrillo header data is meant to fit a 75-character line of text.
inline constexpr std::size_t kMostStationValueLength = 75;

struct StationTag {
  std::string name;  // upper case, as it goes into the header
  std::string value;
  std::size_t line = 0;  // 1-based, in Station.lst
};

struct StationFile {
  bool found = false;                 // the file was there and could be read
  std::vector<StationTag> tags;       // the usable lines, in the file's order
  std::vector<std::string> problems;  // each a whole sentence naming the file and line
  // Values kept as written that a strict reader may refuse, each a sentence
  // naming the file, the line and the list the value is not in.
  std::vector<std::string> warnings;

  // The first tag of that name, or nullptr.
  const StationTag* find(std::string_view name) const;
};

// Whether name (upper case) is a Cabrillo 3.0 header tag, X- tags included.
bool isCabrilloHeaderTag(std::string_view name);
// The tags the program writes itself, whatever the station file says.
bool isProgramsOwnTag(std::string_view name);
// The tags that may stand on more than one line, each kept in its order.
bool mayRepeat(std::string_view name);

// Reads path (a missing file is no problem: found stays false).
StationFile readStationFile(const std::string& path);

}  // namespace kori::log
