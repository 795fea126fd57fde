#include "scoring/dupe_table.h"

#include <algorithm>

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"

namespace kori::scoring {

DupeTable dupeTable;

namespace {

constexpr std::string_view kSentinel = "1111111ZZZZZZZZ";
constexpr std::size_t kKeyStart = 7;  // characters 8..15 hold the key
constexpr std::size_t kKeyWidth = 8;
constexpr int kGridCells = 30;
constexpr int kGridRows = 6;

std::string_view keyOf(const ShortString<15>& entry) {
  return entry.view().substr(kKeyStart, kKeyWidth);
}

bool workedIn(const ShortString<15>& entry, std::uint8_t tour) {
  return tour >= 1 && tour <= 7 && entry[tour - 1] == '1';
}

void drawDupeMarker() {
  console::openPanel(44, 23, 49, 23, 4, 14);
  console::writeText(" DUPE");
}

// Cell n of the grid: five columns of six rows, filled column by column.
void drawGridCell(int n, std::string_view key, bool workedThisTour) {
  int x = 3 + 9 * (n / kGridRows);
  int y = 7 + n % kGridRows;
  console::openPanel(x, y, x + 8, y, 1, workedThisTour ? 12 : 7);
  console::writeText(key);
}

}  // namespace

void clearDupeTable() {
  dupeTable.entries[0] = kSentinel;
  contest::state.dupeCount = 1;
}

void dupeLookupInsert(std::string_view callsign, std::uint8_t tour) {
  contest::ContestState& s = contest::state;
  ShortString<8> key = dupeKey(callsign);
  s.dupeFlag = false;
  std::size_t count = s.dupeCount;
  // A key from a damaged log can sort above the sentinel's and stand before
  // it, where the scan would stop short of the sentinel; meet it first.
  if (count > 0 && key.view() == keyOf(dupeTable.entries[count - 1])) {
    s.dupeFlag = true;  // the sentinel has every tour
    return;
  }
  std::size_t i = 0;  // 0-based position of the new entry
  if (count > 0) {
    for (;; ++i) {
      ShortString<15>& entry = dupeTable.entries[i];
      int order = key.view().compare(keyOf(entry));
      if (order == 0) {
        if (entry[tour - 1] == '1') {
          s.dupeFlag = true;
        } else {
          entry[tour - 1] = '1';
        }
        return;
      }
      if (order < 0) break;
      // Above every key but the last: goes just before the last entry.
      if (i + 1 >= count) break;
    }
  }
  if (count >= kDupeEntries) return;
  std::copy_backward(dupeTable.entries.begin() + static_cast<std::ptrdiff_t>(i),
                     dupeTable.entries.begin() + static_cast<std::ptrdiff_t>(count),
                     dupeTable.entries.begin() + static_cast<std::ptrdiff_t>(count + 1));
  ShortString<15>& entry = dupeTable.entries[i];
  entry = "       ";
  entry.append(key.view());
  entry[tour - 1] = '1';
  s.dupeCount = static_cast<std::uint16_t>(count + 1);
}

void checkPartial() {
  contest::ContestState& s = contest::state;
  console::openPanel(3, 6, 49, 12, 1, 7);
  std::string_view typed = s.callField.view();
  if (typed.size() >= 2) {
    s.dupeFlag = false;
    ShortString<8> key = dupeKey(typed);
    int cells = 0;
    std::size_t count = std::min<std::size_t>(s.dupeCount, kDupeEntries);
    for (std::size_t j = 0; j < count; ++j) {
      const ShortString<15>& entry = dupeTable.entries[j];
      bool worked = workedIn(entry, s.currentTour);
      if (worked && keyOf(entry) == key.view()) {
        drawDupeMarker();
        s.dupeFlag = true;
      }
      if (cells >= kGridCells) continue;
      // Only a first occurrence inside the key counts, not one in the flags.
      std::size_t at = entry.view().find(typed);
      if (at != std::string_view::npos && at >= kKeyStart)
        drawGridCell(cells++, keyOf(entry), worked);
    }
  }
  if (!s.dupeFlag) console::openPanel(44, 23, 49, 23, 1, 1);
}

ShortString<8> dupeKey(std::string_view callsign) {
  ShortString<8> key = callsign;
  key.padTo(8);
  return key;
}

}  // namespace kori::scoring
