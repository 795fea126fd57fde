// SPDX-License-Identifier: GPL-3.0-or-later
// The log's start-up load and its rewrite after an edit, with what the
// operator sees of them.
#pragma once

namespace kori::ui {

// Loads the own callsign's log at start-up (log::loadLog), telling "Loading
// ... Contest log..." or, with no old log, "... log is not found. OK?" (and
// where the callsign's backup is kept) and waiting for Enter, in the message
// panel of row 4, cleared afterwards. Esc there asks for the own callsign
// again and loads that callsign's log.
void loadContestLog();

// Rewrites the log after the editor changed records (log::rewriteLog) behind
// "Rewriting ... Log..."; the next sent number follows the last QSO and shows.
void rewriteEditedLog();

}  // namespace kori::ui
