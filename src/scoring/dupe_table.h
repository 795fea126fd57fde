// Every logged callsign with the tours it was worked in, sorted by key, and
// the partial-call grid drawn while a callsign is typed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "base/short_string.h"

namespace kori::scoring {

inline constexpr std::size_t kDupeEntries = 2500;  // sentinel included

// Entry: 7 tour flags ('1' or ' ') and the 8-character key.
struct DupeTable {
  std::array<ShortString<15>, kDupeEntries> entries;  // entry i is entries[i - 1]
};

extern DupeTable dupeTable;

// Only the sentinel "1111111ZZZZZZZZ" remains; dupeCount 1.
void clearDupeTable();
// Records the callsign for the tour and sets dupeFlag when it was already
// worked in that tour. REQUIRES: 1 <= tour <= 7.
void dupeLookupInsert(std::string_view callsign, std::uint8_t tour);
// Draws the partial-call grid and the " DUPE" marker for callField.
void checkPartial();
// The callsign's first 8 characters, space-filled to 8.
ShortString<8> dupeKey(std::string_view callsign);

}  // namespace kori::scoring
