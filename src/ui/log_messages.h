// The log's start-up load and its rewrite after an edit, with what the
// operator sees of them.
#pragma once

namespace kori::ui {

// Loads the own callsign's log at start-up (log::loadLog), telling "Loading
// ... Contest log..." or, with no old log, "... log is not found. OK?" and
// waiting for Enter, in the message panel of row 4, cleared afterwards.
void loadContestLog();

// Rewrites the log after the editor changed records (log::rewriteLog) behind
// "Rewriting ... Log..."; the next sent number follows the last QSO and shows.
void rewriteEditedLog();

}  // namespace kori::ui
