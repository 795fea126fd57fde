// SPDX-License-Identifier: GPL-3.0-or-later
// The numbers the typed station sent in earlier tours, on row 13, and the
// check that catches a busted number before it is logged: serial numbers
// only grow.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kori::ui {

// Row 13 and the number field for the QSO in hand: "Sent before: T1 012
// T2 031" while callField holds a station worked in earlier tours, the
// still-to-work list while it is empty, else a blank row; the number field
// in the colour the check gives it.
void showSentBefore();

// The colour of the number field: yellow while the number typed is not
// greater than the one the same station sent in an earlier tour, else white.
int rcvdFieldColour();

// Enter on a filled QSO: whether to log it. A number that is not greater than
// the station's earlier one is logged only by a second Enter on the same call
// and number; the first asks on row 13.
bool earlierNumberConfirmed();

// The text of row 13 for the station of a callsign in the tour; empty when it
// was not worked in an earlier tour.
std::string sentBeforeText(std::string_view callsign, std::uint8_t tour);

}  // namespace kori::ui
