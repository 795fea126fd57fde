// Every logged callsign with the tours it was worked in, sorted by key, and
// the partial-call search over it while a callsign is typed.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "base/short_string.h"

namespace kori::scoring {

inline constexpr std::size_t kDupeEntries = 2500;  // sentinel included
// Worked in every tour, with a key above every callsign: it stays last.
inline constexpr std::string_view kDupeSentinel = "1111111ZZZZZZZZ";

// Marks a table that is emptied before its first use (the running contest's,
// at start-up): all zero, so its pages stay untouched until entries are written.
struct Unfilled {};

// Entry: 7 tour flags ('1' or ' ') and the 8-character key. A fresh table
// holds the sentinel alone.
struct DupeTable {
  DupeTable() = default;
  constexpr explicit DupeTable(Unfilled) : entries{}, count(0) {}

  std::array<ShortString<15>, kDupeEntries> entries{ShortString<15>(kDupeSentinel)};
  std::uint16_t count = 1;  // entries in use, the sentinel included; entry i is entries[i - 1]
};

// Empties a table in place: only the sentinel remains.
void clearDupeTable(DupeTable& table);

// Records the callsign for the tour; returns whether it was already worked in
// that tour (a dupe). REQUIRES: 1 <= tour <= 7.
bool dupeLookupInsert(DupeTable& table, std::string_view callsign, std::uint8_t tour);

inline constexpr std::size_t kPartialCells = 30;
inline constexpr std::size_t kShortestPartialCall = 2;

struct PartialCell {
  ShortString<8> key;
  bool workedThisTour = false;
};

// What the partial-call check shows for a typed callsign: the entries whose
// key holds it, in table order, and whether the callsign is a dupe.
struct PartialMatches {
  std::array<PartialCell, kPartialCells> cells;
  std::uint8_t cellCount = 0;  // the first 30 matches only
  bool dupe = false;           // its key is worked in this tour
  // How many cells come before the dupe's own entry in table order.
  std::uint8_t cellsBeforeDupe = 0;
};

// The matches of the typed text (as typed, not padded); nullopt when fewer
// than two characters are typed, which search nothing.
std::optional<PartialMatches> findPartialMatches(const DupeTable& table, std::string_view typed,
                                                 std::uint8_t tour);
// The callsign's first 8 characters, space-filled to 8.
ShortString<8> dupeKey(std::string_view callsign);

}  // namespace kori::scoring
