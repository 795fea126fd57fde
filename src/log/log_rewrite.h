// SPDX-License-Identifier: GPL-3.0-or-later
// The rewrite of the whole log after the log editor changed records.
#pragma once

#include "base/short_string.h"

namespace kori::log {

// Logs every record again, in order, through the steps of a commit (counted,
// dupe-checked, rescored), into a fresh log with a new header: dates keep the
// year their line was logged in (this year for a line without one), band and
// mode are "3.5" and "CW" again, each record is
// replaced by its rescored self. The QSO lines of the log beyond the records
// (logged while the store was full) follow, replayed through the same steps,
// so no QSO is dropped and the totals equal those of a replay.
//
// The new log is written under a temporary name, synced, and renamed over
// the log: a crash or fatal I/O error meanwhile leaves the previous log whole.
// A failure to read the log, write, sync or rename is a fatal I/O error.
// The contest's tour, QSO in hand and last QSO stay as they were. Returns the
// sent number text the next number follows: the last logged QSO's, as after
// loading.
ShortString<4> rewriteLog();

}  // namespace kori::log
