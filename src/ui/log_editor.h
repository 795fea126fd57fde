// SPDX-License-Identifier: GPL-3.0-or-later
// The six-row log editor over the recent-QSO window: the stored records are
// shown one per row and edited as lines of text; leaving after a change
// rewrites the log (log_rewrite.h).
#pragma once

#include <string_view>

#include "base/short_string.h"
#include "log/qso_store.h"

namespace kori::ui {

using log::QsoRecord;

// The 44-character row of a record: a blank before each of band, mode, time,
// callsign, sent, received, entity and points. Month and day are not shown.
ShortString<46> editorRowOf(const QsoRecord& record);

// Takes the next token off the front of an edited row: leading blanks go, the
// text up to the next blank is returned (cut to 12) and removed, the blank
// stays. A row without a blank gives an empty token and keeps its text.
ShortString<12> nextEditToken(ShortString<54>& rowText);

// The record an edited row gives: the old month and day, then band, mode,
// time, callsign, sent and received taken by position from the row's first
// six tokens, each blank-filled and cut to its width, and the kept entity and
// points (6 characters). Whatever follows the sixth token is ignored.
QsoRecord recordFromRow(const QsoRecord& old, ShortString<54> rowText,
                        std::string_view keptColumns);

// Alt+E on the main screen. REQUIRES: qsoCount > 0. Leaves callField and
// rcvdField as it found them; every way out keeps the changes, and any change
// rewrites the log.
void editLog();

}  // namespace kori::ui
