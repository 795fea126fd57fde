#include "scoring/dupe_table.h"

#include <algorithm>

namespace kori::scoring {
namespace {

constexpr std::size_t kKeyStart = 7;  // characters 8..15 hold the key
constexpr std::size_t kKeyWidth = 8;

std::string_view keyOf(const ShortString<15>& entry) {
  return entry.view().substr(kKeyStart, kKeyWidth);
}

bool workedIn(const ShortString<15>& entry, std::uint8_t tour) {
  return tour >= 1 && tour <= 7 && entry[tour - 1] == '1';
}

}  // namespace

bool dupeLookupInsert(DupeTable& table, std::string_view callsign, std::uint8_t tour) {
  ShortString<8> key = dupeKey(callsign);
  std::size_t count = table.count;
  // A key from a damaged log can sort above the sentinel's and stand before
  // it, where the scan would stop short of the sentinel; meet it first.
  if (count > 0 && key.view() == keyOf(table.entries[count - 1]))
    return true;      // the sentinel has every tour
  std::size_t i = 0;  // 0-based position of the new entry
  if (count > 0) {
    for (;; ++i) {
      ShortString<15>& entry = table.entries[i];
      int order = key.view().compare(keyOf(entry));
      if (order == 0) {
        if (entry[tour - 1] == '1') return true;
        entry[tour - 1] = '1';
        return false;
      }
      if (order < 0) break;
      // Above every key but the last: goes just before the last entry.
      if (i + 1 >= count) break;
    }
  }
  if (count >= kDupeEntries) return false;
  std::copy_backward(table.entries.begin() + static_cast<std::ptrdiff_t>(i),
                     table.entries.begin() + static_cast<std::ptrdiff_t>(count),
                     table.entries.begin() + static_cast<std::ptrdiff_t>(count + 1));
  ShortString<15>& entry = table.entries[i];
  entry = "       ";
  entry.append(key.view());
  entry[tour - 1] = '1';
  table.count = static_cast<std::uint16_t>(count + 1);
  return false;
}

std::optional<PartialMatches> findPartialMatches(const DupeTable& table, std::string_view typed,
                                                 std::uint8_t tour) {
  if (typed.size() < kShortestPartialCall) return std::nullopt;
  PartialMatches found;
  ShortString<8> key = dupeKey(typed);
  std::size_t count = std::min<std::size_t>(table.count, kDupeEntries);
  for (std::size_t j = 0; j < count; ++j) {
    const ShortString<15>& entry = table.entries[j];
    bool worked = workedIn(entry, tour);
    if (worked && keyOf(entry) == key.view()) {
      found.dupe = true;
      found.cellsBeforeDupe = found.cellCount;
    }
    if (found.cellCount >= kPartialCells) continue;
    // Only a first occurrence inside the key counts, not one in the flags.
    std::size_t at = entry.view().find(typed);
    if (at != std::string_view::npos && at >= kKeyStart)
      found.cells[found.cellCount++] = {keyOf(entry), worked};
  }
  return found;
}

ShortString<8> dupeKey(std::string_view callsign) {
  ShortString<8> key = callsign;
  key.padTo(8);
  return key;
}

}  // namespace kori::scoring
