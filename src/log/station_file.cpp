// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/station_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/text.h"
#include "platform/files.h"

namespace kori::log {
namespace {

// The header tags of Cabrillo 3.0.
constexpr std::string_view kHeaderTags[] = {
    "START-OF-LOG",
    "END-OF-LOG",
    "CALLSIGN",
    "CONTEST",
    "CATEGORY-ASSISTED",
    "CATEGORY-BAND",
    "CATEGORY-MODE",
    "CATEGORY-OPERATOR",
    "CATEGORY-POWER",
    "CATEGORY-STATION",
    "CATEGORY-TIME",
    "CATEGORY-TRANSMITTER",
    "CATEGORY-OVERLAY",
    "CERTIFICATE",
    "CLAIMED-SCORE",
    "CLUB",
    "CREATED-BY",
    "EMAIL",
    "GRID-LOCATOR",
    "LOCATION",
    "NAME",
    "ADDRESS",
    "ADDRESS-CITY",
    "ADDRESS-STATE-PROVINCE",
    "ADDRESS-POSTALCODE",
    "ADDRESS-COUNTRY",
    "OPERATORS",
    "OFFTIME",
    "SOAPBOX",
};

// QSO lines are the log's; so are the lines that frame and sum it up.
constexpr std::string_view kOwnTags[] = {
    "START-OF-LOG", "END-OF-LOG", "CALLSIGN", "CLAIMED-SCORE", "CREATED-BY", "QSO", "X-QSO",
};

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

std::string upperCase(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return upper;
}

bool holdsControlCharacter(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) return true;
  }
  return false;
}

// The values Cabrillo 3.0 lists for the tags that take one of a list. Band
// names of both the current and the earlier list are taken.
struct ValueList {
  std::string_view tag;
  std::vector<std::string_view> values;
};

const ValueList kValueLists[] = {
    {"CATEGORY-ASSISTED", {"ASSISTED", "NON-ASSISTED"}},
    {"CATEGORY-BAND",
     {"ALL", "160M", "80M",  "40M",  "20M",  "15M",   "10M",        "6M",         "4M",  "2M",
      "222", "432",  "902",  "1.2G", "2.3G", "3.4G",  "5.7G",       "10G",        "24G", "47G",
      "75G", "122G", "123G", "134G", "241G", "LIGHT", "VHF-3-BAND", "VHF-FM-ONLY"}},
    {"CATEGORY-MODE", {"CW", "DIGI", "FM", "RTTY", "SSB", "MIXED"}},
    {"CATEGORY-OPERATOR", {"SINGLE-OP", "MULTI-OP", "CHECKLOG"}},
    {"CATEGORY-POWER", {"HIGH", "LOW", "QRP"}},
    {"CATEGORY-STATION",
     {"DISTRIBUTED", "FIXED", "MOBILE", "PORTABLE", "ROVER", "ROVER-LIMITED", "ROVER-UNLIMITED",
      "EXPEDITION", "HQ", "SCHOOL", "EXPLORER"}},
    {"CATEGORY-TIME", {"6-HOURS", "8-HOURS", "12-HOURS", "24-HOURS"}},
    {"CATEGORY-TRANSMITTER", {"ONE", "TWO", "LIMITED", "UNLIMITED", "SWL"}},
    {"CATEGORY-OVERLAY",
     {"CLASSIC", "ROOKIE", "TB-WIRES", "YOUTH", "NOVICE-TECH", "OVER-50", "YL"}},
    {"CERTIFICATE", {"YES", "NO"}},
};

// Robots match the contest by one word of upper-case letters, digits and '-'.
constexpr std::size_t kMostContestNameLength = 32;

bool isContestName(std::string_view name) {
  if (name.empty() || name.size() > kMostContestNameLength) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

// Why a strict reader may refuse the value, or empty when it takes it.
std::string doubtAbout(std::string_view name, std::string_view value) {
  if (name == "CONTEST") {
    if (isContestName(value)) return {};
    return "is not a contest name of upper-case letters, digits and '-', at most " +
           std::to_string(kMostContestNameLength) + " characters";
  }
  for (const ValueList& list : kValueLists) {
    if (list.tag != name) continue;
    if (std::find(list.values.begin(), list.values.end(), value) != list.values.end()) return {};
    return "is not in the Cabrillo 3.0 list " + base::joined(list.values);
  }
  return {};
}

bool isPrintableAscii(std::string_view text) {
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte > 0x7e) return false;
  }
  return true;
}

// A tag's name: letters, digits and '-' only.
bool isTagName(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    if (!((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-')) return false;
  }
  return true;
}

}  // namespace

const StationTag* StationFile::find(std::string_view name) const {
  for (const StationTag& tag : tags) {
    if (tag.name == name) return &tag;
  }
  return nullptr;
}

bool isCabrilloHeaderTag(std::string_view name) {
  if (name.starts_with("X-") && name.size() > 2) return true;
  for (std::string_view tag : kHeaderTags) {
    if (tag == name) return true;
  }
  return false;
}

bool isProgramsOwnTag(std::string_view name) {
  for (std::string_view tag : kOwnTags) {
    if (tag == name) return true;
  }
  return false;
}

bool mayRepeat(std::string_view name) { return name == "ADDRESS" || name == "SOAPBOX"; }

StationFile readStationFile(const std::string& path) {
  StationFile station;
  platform::LineReader reader;
  if (int error = reader.open(path, kMostStationFileBytes)) {
    if (error != ENOENT) {
      station.problems.push_back(platform::fileProblemText(path, error, platform::FileUse::Read) +
                                 "; the header has the program's values");
    }
    return station;
  }
  std::vector<StationTag> tags;
  std::vector<std::string> problems;
  std::vector<std::string> warnings;
  std::string line;
  std::size_t number = 0;
  while (reader.next(line)) {
    ++number;
    std::string_view text = trimmed(line);
    if (text.empty() || text.front() == '#') continue;
    auto leftOut = [&](const std::string& what) {
      problems.push_back(path + " line " + std::to_string(number) + ": " + what + ", left out");
    };
    std::size_t colon = text.find(':');
    std::string name = upperCase(trimmed(text.substr(0, colon)));
    if (colon == std::string_view::npos || !isTagName(name)) {
      leftOut("not a \"TAG: value\" line");
      continue;
    }
    std::string_view value = trimmed(text.substr(colon + 1));
    if (value.empty()) continue;  // the same as no line: the program's value stays
    if (!isCabrilloHeaderTag(name) && !isProgramsOwnTag(name)) {
      leftOut(name + " is not a Cabrillo 3.0 header tag");
    } else if (isProgramsOwnTag(name)) {
      leftOut(name + " is written by zt-kori");
    } else if (holdsControlCharacter(value)) {
      leftOut(name + " holds a control character");
    } else if (!isPrintableAscii(value)) {
      leftOut(name + " holds a character outside printable ASCII");
    } else if (value.size() > kMostStationValueLength) {
      leftOut(name + " is longer than " + std::to_string(kMostStationValueLength) + " characters");
    } else if (!mayRepeat(name) && [&] {
                 for (const StationTag& tag : tags) {
                   if (tag.name == name) return true;
                 }
                 return false;
               }()) {
      leftOut(name + " given again");
    } else {
      tags.push_back({name, std::string(value), number});
      if (std::string doubt = doubtAbout(name, value); !doubt.empty()) {
        warnings.push_back(path + " line " + std::to_string(number) + ": " + name + ": " +
                           std::string(value) + " " + doubt + "; written as given");
      }
    }
  }
  if (int error = reader.close()) {
    station.problems.push_back("cannot read " + path + ": " + std::strerror(error) +
                               "; the header has the program's values");
    return station;
  }
  station.found = true;
  station.tags = std::move(tags);
  station.problems = std::move(problems);
  station.warnings = std::move(warnings);
  return station;
}

}  // namespace kori::log
