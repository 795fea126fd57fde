// SPDX-License-Identifier: GPL-3.0-or-later
// Every logged callsign with the tours it was worked in, sorted by callsign,
// and the partial-call search over it while a callsign is typed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/short_string.h"

namespace kori::scoring {

// A station is its whole callsign: up to 12 characters, blank-filled.
inline constexpr std::size_t kDupeKeyLength = 12;
// Worked in every tour: typing ZZ shows it, and ZZZZZZZZ is always a dupe.
inline constexpr std::string_view kDupeSentinelCall = "ZZZZZZZZ";

struct DupeEntry {
  std::array<char, kDupeKeyLength> call{};  // the key, blank-filled
  std::uint8_t tours = 0;                   // bit t - 1: worked in tour t

  bool workedIn(std::uint8_t tour) const { return (tours >> (tour - 1)) & 1u; }
  std::string_view key() const { return {call.data(), call.size()}; }
};

// Marks a table that is emptied before its first use (the running contest's,
// at start-up): it holds nothing and takes no memory until then.
struct Unfilled {};

// The stations in ascending order of their keys, compared by character code;
// a fresh table holds the sentinel alone. It grows as stations are logged:
// memory is taken only for the stations there are.
struct DupeTable {
  DupeTable() { entries.push_back(sentinelEntry()); }
  constexpr explicit DupeTable(Unfilled) {}

  std::size_t count() const { return entries.size(); }  // the sentinel included
  static DupeEntry sentinelEntry();

  std::vector<DupeEntry> entries;
};

// Empties a table in place (its memory is kept): only the sentinel remains.
void clearDupeTable(DupeTable& table);

// Records the callsign for the tour; returns whether it was already worked in
// that tour (a dupe). REQUIRES: 1 <= tour <= 7.
bool dupeLookupInsert(DupeTable& table, std::string_view callsign, std::uint8_t tour);

inline constexpr std::size_t kPartialCells = 30;
inline constexpr std::size_t kShortestPartialCall = 2;
// A grid cell shows, and the typed text is looked for in, a call's first 8
// characters.
inline constexpr std::size_t kShownCallLength = 8;

struct PartialCell {
  ShortString<8> key;
  bool workedThisTour = false;
  bool known = false;  // a known call never logged, after the logged ones
};

// What the partial-call check shows for a typed callsign: the entries whose
// first 8 characters hold it ('?' standing for any one character), in table
// order, and whether the callsign is a dupe (by its exact text).
struct PartialMatches {
  std::array<PartialCell, kPartialCells> cells;
  std::uint8_t cellCount = 0;  // the first 30 matches only
  bool dupe = false;           // the whole callsign is worked in this tour
  // How many cells come before the dupe's own entry in table order.
  std::uint8_t cellsBeforeDupe = 0;
};

// The matches of the typed text (as typed, not padded); nullopt when fewer
// than two characters are typed, which search nothing.
std::optional<PartialMatches> findPartialMatches(const DupeTable& table, std::string_view typed,
                                                 std::uint8_t tour);
// The callsign cut to 12 characters, blank-filled to 12.
ShortString<12> dupeKey(std::string_view callsign);

// An entry as text, for reports and tests: seven tour flags ('1' or a blank)
// and the 12-character key.
std::string dupeEntryText(const DupeEntry& entry);

}  // namespace kori::scoring
