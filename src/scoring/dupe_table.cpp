// SPDX-License-Identifier: GPL-3.0-or-later
#include "scoring/dupe_table.h"

#include <algorithm>
#include <cstring>

#include "scoring/partial_pattern.h"

namespace kori::scoring {
namespace {

constexpr int kFlagCount = 7;
constexpr std::uint8_t kEveryTour = 0x7F;

std::array<char, kDupeKeyLength> keyOf(std::string_view callsign) {
  std::array<char, kDupeKeyLength> key;
  key.fill(' ');
  std::copy_n(callsign.begin(), std::min(callsign.size(), key.size()), key.begin());
  return key;
}

// Character by character by code, as unsigned bytes: memcmp's order.
bool keyBefore(const DupeEntry& entry, const std::array<char, kDupeKeyLength>& key) {
  return std::memcmp(entry.call.data(), key.data(), kDupeKeyLength) < 0;
}

// The entry of the key, or where it would go.
std::vector<DupeEntry>::const_iterator placeOf(const std::vector<DupeEntry>& entries,
                                               const std::array<char, kDupeKeyLength>& key) {
  return std::lower_bound(entries.begin(), entries.end(), key, keyBefore);
}

bool sameKey(const DupeEntry& entry, const std::array<char, kDupeKeyLength>& key) {
  return std::memcmp(entry.call.data(), key.data(), kDupeKeyLength) == 0;
}

// The typed text among the entry's tour flags (as '1' and blanks) and its
// first 8 characters: only a first occurrence among the characters counts,
// as the grid has always shown it. Typed text can only meet the flags when it
// starts with '1'. Text with a '?' is looked for in the call alone: a
// wildcard that met the flags or the blank fill would show every entry.
bool shownCallHolds(const DupeEntry& entry, std::string_view typed) {
  std::string_view shown(entry.call.data(), kShownCallLength);
  if (hasWildcard(typed)) return findPattern(callOfKey(shown), typed) != std::string_view::npos;
  if (typed.front() != '1') return shown.find(typed) != std::string_view::npos;
  char text[kFlagCount + kShownCallLength];
  for (int t = 0; t < kFlagCount; ++t) text[t] = (entry.tours >> t) & 1u ? '1' : ' ';
  std::copy(shown.begin(), shown.end(), text + kFlagCount);
  std::size_t at = std::string_view(text, sizeof text).find(typed);
  return at != std::string_view::npos && at >= kFlagCount;
}

}  // namespace

DupeEntry DupeTable::sentinelEntry() { return {keyOf(kDupeSentinelCall), kEveryTour}; }

void clearDupeTable(DupeTable& table) {
  table.entries.clear();
  table.entries.push_back(DupeTable::sentinelEntry());
}

bool dupeLookupInsert(DupeTable& table, std::string_view callsign, std::uint8_t tour) {
  const std::array<char, kDupeKeyLength> key = keyOf(callsign);
  auto place = placeOf(table.entries, key);
  const std::uint8_t bit = static_cast<std::uint8_t>(1u << (tour - 1));
  if (place != table.entries.end() && sameKey(*place, key)) {
    DupeEntry& entry = table.entries[static_cast<std::size_t>(place - table.entries.begin())];
    if (entry.tours & bit) return true;
    entry.tours |= bit;
    return false;
  }
  table.entries.insert(place, DupeEntry{key, bit});
  return false;
}

std::optional<PartialMatches> findPartialMatches(const DupeTable& table, std::string_view typed,
                                                 std::uint8_t tour) {
  if (typed.size() < kShortestPartialCall) return std::nullopt;
  std::optional<PartialMatches> result(std::in_place);  // filled in place: no copy on return
  PartialMatches& found = *result;
  const bool tourHasFlag = tour >= 1 && tour <= kFlagCount;
  const std::vector<DupeEntry>& entries = table.entries;

  // The dupe by its whole key, found by halving; the cells by a scan in
  // table order that ends once they are full.
  std::size_t dupeAt = entries.size();
  if (tourHasFlag) {
    const std::array<char, kDupeKeyLength> key = keyOf(typed);
    auto place = placeOf(entries, key);
    if (place != entries.end() && sameKey(*place, key) && place->workedIn(tour)) {
      found.dupe = true;
      dupeAt = static_cast<std::size_t>(place - entries.begin());
    }
  }
  std::uint8_t cells = 0;
  std::size_t j = 0;
  if (typed.size() <= kShownCallLength) {
    for (; j < entries.size() && cells < kPartialCells; ++j) {
      if (j == dupeAt) found.cellsBeforeDupe = cells;
      const DupeEntry& entry = entries[j];
      if (!shownCallHolds(entry, typed)) continue;
      found.cells[cells++] = {std::string_view(entry.call.data(), kShownCallLength),
                              tourHasFlag && entry.workedIn(tour)};
    }
  }
  if (found.dupe && dupeAt >= j) found.cellsBeforeDupe = cells;
  found.cellCount = cells;
  return result;
}

ShortString<12> dupeKey(std::string_view callsign) {
  ShortString<12> key = callsign;
  key.padTo(kDupeKeyLength);
  return key;
}

std::string dupeEntryText(const DupeEntry& entry) {
  std::string text;
  for (int t = 0; t < kFlagCount; ++t) text += (entry.tours >> t) & 1u ? '1' : ' ';
  text.append(entry.key());
  return text;
}

}  // namespace kori::scoring
