// SPDX-License-Identifier: GPL-3.0-or-later
// Every station logged, with the tours it was worked in, the number it sent in
// each and when it was last logged: what the still-to-work list and the check
// of a station's earlier numbers read. Kept by the path every QSO takes, so the
// commit, the replay and the rewrite keep it true alike.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_string.h"
#include "contest/rules.h"
#include "scoring/dupe_table.h"

namespace kori::scoring {

// Kept small: a contest holds one for every station it has logged.
struct WorkedStation {
  std::array<char, kDupeKeyLength> key{};  // the callsign blank-filled, as the dupe table has it
  std::uint8_t tours = 0;                  // bit t - 1: worked in tour t
  // The number the station sent in its first QSO of each tour of the clock,
  // kNoNumber when it was not a number; tour 7 is never an earlier one.
  std::array<std::uint16_t, contest::kContestTours> received{};
  std::uint32_t lastLogged = 0;  // the station's latest QSO, counted from 1 in log order

  static constexpr std::uint16_t kNoNumber = 0xFFFF;
  bool workedIn(std::uint8_t tour) const { return (tours >> (tour - 1)) & 1u; }
  std::string_view keyText() const { return {key.data(), key.size()}; }
};

// Sorted by key, so a lookup while a call is typed halves its way in.
struct WorkedStations {
  std::vector<WorkedStation> stations;
  std::uint32_t qsosSeen = 0;
};

// Counts one logged QSO, dupes too. REQUIRES: 1 <= tour <= 7.
void noteWorked(WorkedStations& worked, std::string_view callsign, std::uint8_t tour,
                std::string_view received);

// The station of a callsign as typed, or null when it was never logged.
const WorkedStation* findWorked(const WorkedStations& worked, std::string_view callsign);

// Whether the station was worked in a tour before `tour`.
bool workedBefore(const WorkedStation& station, std::uint8_t tour);

// The stations worked in earlier tours and not yet in `tour`: the first cells
// most recently logged first, and how many there are in all.
struct StillToWorkList {
  std::array<ShortString<8>, kPartialCells> cells{};  // the call's first 8 characters
  std::uint8_t cellCount = 0;
  std::size_t total = 0;
};
StillToWorkList stillToWork(const WorkedStations& worked, std::uint8_t tour);

// The number the station sent in an earlier tour that the typed one does not
// exceed, when there is one: serial numbers only grow. Both must be numbers;
// the latest earlier tour's number is the one compared.
struct EarlierNumber {
  std::uint8_t tour = 0;
  std::uint16_t number = 0;
};
std::optional<EarlierNumber> numberNotAboveEarlier(const WorkedStation& station,
                                                   std::string_view typed, std::uint8_t tour);

// A received number as logged (three digits at least), "?" for kNoNumber.
std::string receivedText(std::uint16_t number);

}  // namespace kori::scoring
