// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/worked_stations.h"

#include <algorithm>

#include "base/text.h"

namespace kori::scoring {
namespace {

bool keyBefore(const WorkedStation& station, std::string_view key) {
  return station.keyText() < key;
}

std::vector<WorkedStation>::const_iterator placeOf(const std::vector<WorkedStation>& stations,
                                                   std::string_view key) {
  return std::lower_bound(stations.begin(), stations.end(), key, keyBefore);
}

// The value of a text of digits alone (at most 4); nullopt for an empty text
// or one with anything else (a letter left in a cut number compares with nothing).
std::optional<std::uint16_t> numberOf(std::string_view text) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  if (text.empty() || text.size() > 4) return std::nullopt;
  std::uint16_t value = 0;
  for (char c : text) {
    if (!base::isDigit(c)) return std::nullopt;
    value = static_cast<std::uint16_t>(value * 10 + (c - '0'));
  }
  return value;
}

}  // namespace

void noteWorked(WorkedStations& worked, std::string_view callsign, std::uint8_t tour,
                std::string_view received) {
  const ShortString<12> key = dupeKey(callsign);
  auto place = placeOf(worked.stations, key.view());
  const auto at = static_cast<std::size_t>(place - worked.stations.begin());
  if (place == worked.stations.end() || place->keyText() != key.view()) {
    WorkedStation station;
    std::copy_n(key.view().begin(), station.key.size(), station.key.begin());
    worked.stations.insert(place, station);
  }
  WorkedStation& station = worked.stations[at];
  station.lastLogged = ++worked.qsosSeen;
  if (station.workedIn(tour)) return;  // a dupe: the tour's first number stands
  station.tours = static_cast<std::uint8_t>(station.tours | 1u << (tour - 1));
  if (tour <= station.received.size())
    station.received[tour - 1] = numberOf(received).value_or(WorkedStation::kNoNumber);
}

const WorkedStation* findWorked(const WorkedStations& worked, std::string_view callsign) {
  const ShortString<12> key = dupeKey(callsign);
  auto place = placeOf(worked.stations, key.view());
  if (place == worked.stations.end() || place->keyText() != key.view()) return nullptr;
  return &*place;
}

bool workedBefore(const WorkedStation& station, std::uint8_t tour) {
  return (station.tours & ((1u << (tour - 1)) - 1)) != 0;
}

StillToWorkList stillToWork(const WorkedStations& worked, std::uint8_t tour) {
  StillToWorkList list;
  // The newest cells kept in a small heap while the stations are walked once.
  std::array<const WorkedStation*, kPartialCells> newest{};
  std::size_t held = 0;
  auto newer = [](const WorkedStation* a, const WorkedStation* b) {
    return a->lastLogged > b->lastLogged;
  };
  for (const WorkedStation& station : worked.stations) {
    if (station.workedIn(tour) || !workedBefore(station, tour)) continue;
    ++list.total;
    if (held < newest.size()) {
      newest[held++] = &station;
      std::push_heap(newest.begin(), newest.begin() + static_cast<std::ptrdiff_t>(held), newer);
    } else if (newer(&station, newest.front())) {
      std::pop_heap(newest.begin(), newest.end(), newer);
      newest.back() = &station;
      std::push_heap(newest.begin(), newest.end(), newer);
    }
  }
  std::sort(newest.begin(), newest.begin() + static_cast<std::ptrdiff_t>(held), newer);
  for (std::size_t i = 0; i < held; ++i) list.cells[i] = newest[i]->keyText().substr(0, 8);
  list.cellCount = static_cast<std::uint8_t>(held);
  return list;
}

std::optional<EarlierNumber> numberNotAboveEarlier(const WorkedStation& station,
                                                   std::string_view typed, std::uint8_t tour) {
  std::optional<std::uint16_t> value = numberOf(typed);
  if (!value) return std::nullopt;
  const int latest = std::min<int>(tour - 1, static_cast<int>(station.received.size()));
  for (int earlier = latest; earlier >= 1; --earlier) {
    if (!station.workedIn(static_cast<std::uint8_t>(earlier))) continue;
    const std::uint16_t before = station.received[earlier - 1];
    if (before == WorkedStation::kNoNumber || *value > before) return std::nullopt;
    return EarlierNumber{static_cast<std::uint8_t>(earlier), before};
  }
  return std::nullopt;
}

std::string receivedText(std::uint16_t number) {
  if (number == WorkedStation::kNoNumber) return "?";
  std::string text = std::to_string(number);
  return std::string(text.size() < 3 ? 3 - text.size() : 0, '0') + text;
}

}  // namespace kori::scoring
