// SPDX-License-Identifier: GPL-3.0-or-later
// The partial-call grid under the frame's top and the " DUPE" marker on the
// entry line, for the callsign being typed.
#pragma once

#include <string_view>

namespace kori::ui {

// Shows the logged stations whose key holds callField ('?' standing for any
// one character; light red when worked in this tour), then the known calls
// never logged that hold it (light cyan), 30 at most, and the marker when
// callField is a dupe; sets dupeFlag. With fewer than two characters the
// grid is empty and the flag and a marker drawn before stay.
// Called after every change of the call field, when the entry clears (a
// commit, Alt+W, the log editor) and when the tour changes, so the grid never
// shows another call's matches or another tour's colours. Row 13 and the
// number field follow too (showSentBefore): with the call field empty the
// grid shows the still-to-work list while it is on.
void checkPartial();

// Writes cell n (0..29) of the grid: five columns of six rows, filled column
// by column, each a call's first 8 characters.
void drawGridCell(int n, std::string_view text, int colour);

}  // namespace kori::ui
