#include "scoring/dupe_table.h"

#include <algorithm>

namespace kori::scoring {
namespace {

constexpr std::size_t kKeyStart = 7;  // characters 8..15 hold the key
constexpr std::size_t kKeyWidth = 8;

std::string_view keyOf(const ShortString<15>& entry) {
  return entry.view().substr(kKeyStart, kKeyWidth);
}

// The 8 key characters as one number that orders as they do, character by
// character by code: the scans compare one number instead of calling memcmp,
// at every logged QSO and after every keystroke.
std::uint64_t keyOrder(const char* key) {
  std::uint64_t order = 0;
  for (std::size_t i = 0; i < kKeyWidth; ++i)
    order = order << 8 | static_cast<unsigned char>(key[i]);
  return order;
}

// REQUIRES: every entry is 15 characters, the flags and the whole key.
std::uint64_t keyOrderOf(const ShortString<15>& entry) {
  return keyOrder(entry.view().data() + kKeyStart);
}

}  // namespace

void clearDupeTable(DupeTable& table) {
  table.entries[0] = kDupeSentinel;
  table.count = 1;
}

bool dupeLookupInsert(DupeTable& table, std::string_view callsign, std::uint8_t tour) {
  ShortString<8> key = dupeKey(callsign);
  const std::uint64_t order = keyOrder(key.view().data());
  std::size_t count = table.count;
  // A key from a damaged log can sort above the sentinel's and stand before
  // it, where the scan would stop short of the sentinel; meet it first.
  if (count > 0 && order == keyOrderOf(table.entries[count - 1]))
    return true;      // the sentinel has every tour
  std::size_t i = 0;  // 0-based position of the new entry
  if (count > 0) {
    for (;; ++i) {
      ShortString<15>& entry = table.entries[i];
      const std::uint64_t other = keyOrderOf(entry);
      if (order == other) {
        if (entry[tour - 1] == '1') return true;
        entry[tour - 1] = '1';
        return false;
      }
      if (order < other) break;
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
  std::optional<PartialMatches> result(std::in_place);  // filled in place: no copy on return
  PartialMatches& found = *result;
  const ShortString<8> typedKey = dupeKey(typed);
  const std::uint64_t key = keyOrder(typedKey.view().data());
  // The scan runs after every keystroke over the whole table. The tour's
  // flag and the key are tested on every entry without a branch between
  // them (the flags are as good as random), and text is searched only while
  // cells are free.
  const bool tourHasFlag = tour >= 1 && tour <= 7;
  const std::size_t flag = tourHasFlag ? tour - 1u : 0;
  const std::size_t count = std::min<std::size_t>(table.count, kDupeEntries);
  std::uint8_t cells = 0;
  for (std::size_t j = 0; j < count; ++j) {
    const ShortString<15>& entry = table.entries[j];
    const bool worked = tourHasFlag & (entry[flag] == '1');
    if (worked & (keyOrderOf(entry) == key)) {
      found.dupe = true;
      found.cellsBeforeDupe = cells;
    }
    if (cells >= kPartialCells) continue;
    // Only a first occurrence inside the key counts, not one in the flags.
    std::size_t at = entry.view().find(typed);
    if (at != std::string_view::npos && at >= kKeyStart)
      found.cells[cells++] = {keyOf(entry), worked};
  }
  found.cellCount = cells;
  return result;
}

ShortString<8> dupeKey(std::string_view callsign) {
  ShortString<8> key = callsign;
  key.padTo(8);
  return key;
}

}  // namespace kori::scoring
