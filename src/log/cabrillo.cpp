// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/cabrillo.h"

#include <cstdio>

#include "contest/rules.h"

namespace kori::log {
namespace {

constexpr const char* kLineEnd = "\r\n";

// Left-aligned in width columns and one space after; a longer text is kept whole.
void appendColumn(std::string& line, std::string_view text, std::size_t width) {
  line += text;
  if (text.size() < width) line.append(width - text.size(), ' ');
  line += ' ';
}

struct StationSuffix {
  std::string_view suffix;
  std::string_view category;
};

constexpr StationSuffix kStationSuffixes[] = {
    {"/P", "PORTABLE"},
    {"/M", "MOBILE"},
    {"/MM", "MOBILE"},
    {"/AM", "MOBILE"},
};

const StationSuffix* suffixOf(std::string_view call) {
  for (const StationSuffix& suffix : kStationSuffixes) {
    if (call.size() > suffix.suffix.size() && call.ends_with(suffix.suffix)) return &suffix;
  }
  return nullptr;
}

}  // namespace

std::string_view stationCategoryOfCall(std::string_view call) {
  const StationSuffix* suffix = suffixOf(call);
  return suffix != nullptr ? suffix->category : "FIXED";
}

std::string_view operatorOfCall(std::string_view call) {
  if (const StationSuffix* suffix = suffixOf(call)) call.remove_suffix(suffix->suffix.size());
  return call;
}

std::string cabrilloQsoLine(const std::string& ownCall, const ExportQso& qso) {
  char dateTime[32];
  std::snprintf(dateTime, sizeof dateTime, "%04d-%02d-%02d %02d%02d", qso.year, qso.month, qso.day,
                qso.hour, qso.minute);
  // The template's columns: freq 6-10 right-aligned, mode 12-13, date 15-24,
  // time 26-29, then call 13, rst 3, exch 6 for each side.
  std::string line = "QSO:  " + std::string(contest::kCabrilloFrequency) + " " +
                     std::string(contest::kModeText) + " ";
  line += dateTime;
  line += ' ';
  appendColumn(line, ownCall, 13);
  appendColumn(line, "599", 3);
  appendColumn(line, qso.sent, 6);
  appendColumn(line, qso.call, 13);
  appendColumn(line, "599", 3);
  line += qso.rcvd;
  return line;
}

std::string contestWord(std::string_view contestName) {
  std::string word;
  for (char c : contestName) {
    if (c != ' ') {
      word += c;
    } else if (!word.empty() && word.back() != '-') {
      word += '-';
    }
  }
  while (!word.empty() && word.back() == '-') word.pop_back();
  return word;
}

std::string cabrilloContest(const ExportLog& log, const StationFile& station) {
  if (const StationTag* tag = station.find("CONTEST")) return tag->value;
  return contestWord(log.contestName);
}

std::vector<std::string_view> missingOperatorTags(const StationFile& station) {
  static constexpr std::string_view kOperatorsOwn[] = {"CATEGORY-POWER", "NAME", "ADDRESS", "EMAIL",
                                                       "LOCATION"};
  std::vector<std::string_view> missing;
  for (std::string_view name : kOperatorsOwn) {
    if (station.find(name) == nullptr) missing.push_back(name);
  }
  return missing;
}

std::string cabrilloText(const ExportLog& log, std::uint32_t claimedScore,
                         const StationFile& station) {
  struct Tag {
    std::string_view name;
    std::string value;
    bool own;  // the station file cannot change it
  };
  // Defaults that suit one operator at the station the call tells; the rest
  // the station file adds.
  const Tag programTags[] = {
      {"START-OF-LOG", "3.0", true},
      {"CALLSIGN", log.ownCall, true},
      {"CONTEST", contestWord(log.contestName), false},
      {"CATEGORY-OPERATOR", "SINGLE-OP", false},
      {"CATEGORY-BAND", std::string(contest::kCabrilloBand), false},
      {"CATEGORY-MODE", std::string(contest::kModeText), false},
      {"CATEGORY-ASSISTED", "NON-ASSISTED", false},
      {"CATEGORY-STATION", std::string(stationCategoryOfCall(log.ownCall)), false},
      {"CATEGORY-TRANSMITTER", "ONE", false},
      {"OPERATORS", std::string(operatorOfCall(log.ownCall)), false},
      {"CLAIMED-SCORE", std::to_string(claimedScore), true},
      {"CREATED-BY", "zt-kori " + std::string(programVersion()), true},
  };
  std::string text;
  auto line = [&text](std::string_view name, std::string_view value) {
    text += name;
    text += ": ";
    text += value;
    text += kLineEnd;
  };
  for (const Tag& tag : programTags) {
    const StationTag* set = tag.own ? nullptr : station.find(tag.name);
    line(tag.name, set != nullptr ? std::string_view(set->value) : std::string_view(tag.value));
  }
  for (const StationTag& tag : station.tags) {
    bool replaced = false;
    for (const Tag& programTag : programTags) replaced |= programTag.name == tag.name;
    if (!replaced) line(tag.name, tag.value);
  }
  // Dupes stay in: the robot wants the whole log and judges them itself.
  for (const ExportQso& qso : log.qsos) {
    text += cabrilloQsoLine(log.ownCall, qso);
    text += kLineEnd;
  }
  text += "END-OF-LOG:";
  text += kLineEnd;
  return text;
}

}  // namespace kori::log
