// SPDX-License-Identifier: GPL-3.0-or-later
#include "log_checks.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <map>
#include <set>

#include "contest/contest_state.h"
#include "fuzz_support.h"
#include "log/qso_store.h"
#include "scoring/score.h"

namespace kori::fuzz {
namespace {

using contest::state;

constexpr std::size_t kHeaderLines = 9;
constexpr std::size_t kLineLength = 74;

template <std::size_t N>
void checkText(const ShortString<N>& text) {
  FUZZ_CHECK(text.size() <= N);
}

void checkContestTexts() {
  checkText(state.ownCall);
  checkText(state.sentNumberText);
  checkText(state.lastSentNumberText);
  checkText(state.lastCall);
  checkText(scoring::ownStation.shortName);
  checkText(state.callField);
  checkText(state.rcvdField);
  checkText(state.qsoTimeText);
  checkText(state.dateText);
  checkText(state.yearText);
  checkText(state.logBaseName);
  FUZZ_CHECK(state.modeText == "CW");
  FUZZ_CHECK(state.bandText == "3.5");
}

// The fixed columns of a QSO line; returns its points, -1 for a duplicate.
int checkQsoLine(std::string_view line, bool& newMultiplier) {
  FUZZ_CHECK(line.size() == kLineLength);
  FUZZ_CHECK(line.substr(11, 2) == "  ");
  FUZZ_CHECK(line.substr(13, 3) == "3.5");
  FUZZ_CHECK(line.substr(16, 2) == "  ");
  FUZZ_CHECK(line.substr(18, 2) == "CW");
  FUZZ_CHECK(line.substr(20, 2) == "  ");
  FUZZ_CHECK(line.substr(27, 2) == "  ");
  FUZZ_CHECK(line.substr(41, 7) == "   599 ");
  FUZZ_CHECK(line.substr(52, 6) == "  599 ");
  FUZZ_CHECK(line.substr(62, 2) == "  ");
  std::string_view scoring = line.substr(64, 10);
  newMultiplier = false;
  if (scoring == " DUPLICATE") return -1;
  FUZZ_CHECK(scoring.substr(4, 5) == "     ");
  char points = scoring[9];
  FUZZ_CHECK(points >= '0' && points <= '3');
  newMultiplier = scoring.substr(0, 4) != "    ";
  // A multiplier needs an entity, and an entity gives a point at least.
  if (newMultiplier) FUZZ_CHECK(points != '0');
  return points - '0';
}

// A record holds the line's columns in short: month.day, band, mode, time,
// call, sent, received, entity and points.
void checkRecord(std::string_view record, std::string_view line, bool dupe) {
  FUZZ_CHECK(record.size() == 42);
  FUZZ_CHECK(record.substr(0, 6) == line.substr(0, 6));
  FUZZ_CHECK(record.substr(6, 5) == "3.5CW");
  FUZZ_CHECK(record.substr(11, 5) == line.substr(22, 5));
  FUZZ_CHECK(record.substr(16, 12) == line.substr(29, 12));
  FUZZ_CHECK(record.substr(28, 4) == line.substr(48, 4));
  FUZZ_CHECK(record.substr(32, 4) == line.substr(58, 4));
  if (dupe) {
    FUZZ_CHECK(record.substr(36, 6) == "     -");
  } else {
    FUZZ_CHECK(record.substr(36, 4) == line.substr(64, 4));
    FUZZ_CHECK(record.substr(40, 2) == line.substr(72, 2));
  }
}

// Keys in strictly ascending order by byte, tours 1..7 only, and the
// sentinel among them with every tour.
void checkDupeTable() {
  const auto& entries = scoring::liveScore.dupes.entries;
  FUZZ_CHECK(!entries.empty());
  bool sentinelFound = false;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    FUZZ_CHECK((entries[i].tours & 0x80) == 0 && entries[i].tours != 0);
    if (i > 0) FUZZ_CHECK(std::memcmp(entries[i - 1].call.data(), entries[i].call.data(), 12) < 0);
    if (entries[i].key() == "ZZZZZZZZ    ") sentinelFound = entries[i].tours == 0x7F;
  }
  FUZZ_CHECK(sentinelFound);
}

// The tour a written line counts in: minute div 10 + 1, or 1 for minutes
// that are no number or give no tour.
int tourOfLine(std::string_view line) {
  char tens = line[25], units = line[26];
  if (tens < '0' || tens > '9' || units < '0' || units > '9') return 1;
  int tour = tens - '0' + 1;
  return tour <= scoring::kTours ? tour : 1;
}

// Which lines must be duplicates: a station, by its whole call, worked
// before in the same tour; "ZZZZZZZZ" counts as worked in every tour.
std::vector<bool> expectedDupes(const std::vector<std::string>& lines) {
  const std::string sentinelKey = "ZZZZZZZZ    ";
  std::map<std::string, std::set<int>> worked = {{sentinelKey, {1, 2, 3, 4, 5, 6, 7}}};
  std::vector<bool> dupes;
  for (std::size_t i = kHeaderLines; i < lines.size(); ++i) {
    std::string key = lines[i].substr(29, 12);
    int tour = tourOfLine(lines[i]);
    auto found = worked.find(key);
    if (found == worked.end()) {
      worked[key].insert(tour);
      dupes.push_back(false);
    } else {
      dupes.push_back(!found->second.insert(tour).second);
    }
  }
  return dupes;
}

void checkTotals(const std::vector<int>& pointsOfLines, std::size_t newMultipliers) {
  const scoring::TourTotals& totals = scoring::liveScore.totals;
  unsigned qsos = 0, points = 0, multipliers = 0;
  for (int tour = 1; tour <= scoring::kTours; ++tour) {
    const scoring::TourCounts& counts = totals.tours[tour - 1];
    FUZZ_CHECK(counts.points <= 3u * counts.qsos);
    FUZZ_CHECK(counts.multipliers <= counts.qsos);
    unsigned worked = 0;
    for (const auto& entity : scoring::liveScore.worked.flags) worked += entity[tour - 1];
    FUZZ_CHECK(worked == counts.multipliers);
    qsos += counts.qsos;
    points += counts.points;
    multipliers += counts.multipliers;
  }
  FUZZ_CHECK(totals.sum.qsos == qsos);
  FUZZ_CHECK(totals.sum.points == points);
  FUZZ_CHECK(totals.sum.multipliers == multipliers);
  // Every QSO counted has its line, and the lines add up to the totals.
  FUZZ_CHECK(totals.sum.qsos == pointsOfLines.size());
  unsigned linePoints = 0;
  for (int p : pointsOfLines) linePoints += p > 0 ? static_cast<unsigned>(p) : 0;
  FUZZ_CHECK(totals.sum.points == linePoints);
  FUZZ_CHECK(totals.sum.multipliers == newMultipliers);
}

}  // namespace

const scoring::EntityTable& shippedEntities() {
  static const scoring::EntityTable loaded = [] {
    scoring::EntityTable entities;
    FUZZ_CHECK(scoring::readEntityTable(dataPath("DXCC.lst"), entities) == 0);
    return entities;
  }();
  return loaded;
}

void setUpStation(std::string_view ownCall) {
  scoring::entityTable = shippedEntities();
  state.ownCall = ownCall;
  scoring::ownStation = scoring::resolveOwnStation(scoring::entityTable, state.ownCall);
}

std::vector<std::string> checkWrittenLog(const std::string& path, std::string_view ownCall) {
  std::string written = readFile(path);
  // CR LF ends every line, the last one included; no bare LF.
  FUZZ_CHECK(written.size() >= 2 && written.substr(written.size() - 2) == "\r\n");
  for (std::size_t i = 0; i < written.size(); ++i)
    if (written[i] == '\n') FUZZ_CHECK(i > 0 && written[i - 1] == '\r');
  std::vector<std::string> lines = splitCrLf(written);
  lines.pop_back();  // after the last CR LF

  std::string country(scoring::ownStation.shortName.view());
  country.resize(4, ' ');
  const std::vector<std::string> header = {
      "<START-OF-HEAD>",
      "Contest: \"ZT-ZUL\" VELDRA KORICONTEST",
      "Station: " + std::string(ownCall),
      "Country: " + country,
      "<END-OF-HEAD>",
      std::string(78, '-'),
      "DATE        BAND MODE   UT   STATION        SENT      RCVD      DXCC   PTS",
      std::string(78, '-'),
      "<START-OF-LOG>",
  };
  FUZZ_CHECK(lines.size() >= kHeaderLines);
  for (std::size_t i = 0; i < kHeaderLines; ++i) FUZZ_CHECK(lines[i] == header[i]);

  std::vector<int> pointsOfLines;
  std::size_t newMultipliers = 0;
  for (std::size_t i = kHeaderLines; i < lines.size(); ++i) {
    bool newMultiplier = false;
    pointsOfLines.push_back(checkQsoLine(lines[i], newMultiplier));
    newMultipliers += newMultiplier;
  }
  checkTotals(pointsOfLines, newMultipliers);
  std::vector<bool> dupes = expectedDupes(lines);
  for (std::size_t i = 0; i < dupes.size(); ++i) FUZZ_CHECK(dupes[i] == (pointsOfLines[i] < 0));

  std::size_t stored =
      std::min<std::size_t>({pointsOfLines.size(), state.qsoCapacity, log::kQsoStoreSlots});
  FUZZ_CHECK(state.qsoCount == stored);
  FUZZ_CHECK(state.qsoCount <= state.qsoCapacity);
  for (std::size_t i = 0; i < state.qsoCount; ++i)
    checkRecord(log::qsoStore.records[i].view(), lines[kHeaderLines + i], pointsOfLines[i] < 0);

  checkDupeTable();
  FUZZ_CHECK(scoring::liveScore.dupes.count() - 1u <= pointsOfLines.size());
  FUZZ_CHECK(state.currentTour >= 1 && state.currentTour <= scoring::kTours);
  FUZZ_CHECK(state.previousTour >= 1 && state.previousTour <= scoring::kTours);
  FUZZ_CHECK(scoring::entityTable.count == shippedEntities().count);
  checkContestTexts();
  if (state.qsoCount > 0) {
    // The next number follows the digits of the last one logged.
    FUZZ_CHECK(state.sentNumber >= 1);
    FUZZ_CHECK(state.sentNumberText.size() >= 3);
    for (char c : state.sentNumberText.view()) FUZZ_CHECK(c >= '0' && c <= '9');
  }

  return {lines.begin() + kHeaderLines, lines.end()};
}

std::string qsoLine(std::string_view date, std::string_view time, std::string_view call,
                    std::string_view sent, std::string_view rcvd, std::string_view scoring) {
  std::string line(kLineLength, ' ');
  const std::pair<std::size_t, std::string_view> columns[] = {
      {1, date},   {14, "3.5"}, {19, "CW"},  {23, time}, {30, call},
      {45, "599"}, {49, sent},  {55, "599"}, {59, rcvd}, {65, scoring}};
  for (const auto& [column, text] : columns) line.replace(column - 1, text.size(), text);
  return line;
}

}  // namespace kori::fuzz
