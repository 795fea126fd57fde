// SPDX-License-Identifier: GPL-3.0-or-later
// The in-memory summary of each logged QSO, in log order.
#pragma once

#include <array>
#include <cstddef>

#include "base/short_string.h"

namespace kori::log {

// 42 characters used: month.day (6), band (3), mode (2), time (5), call (12),
// sent (4), received (4), entity (4), points (2).
using QsoRecord = ShortString<44>;

inline constexpr std::size_t kQsoStoreSlots = 4000;

// Holds qsoCount records (ContestState); record n is records[n - 1].
struct QsoStore {
  std::array<QsoRecord, kQsoStoreSlots> records;
};

extern QsoStore qsoStore;

}  // namespace kori::log
