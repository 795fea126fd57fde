// SPDX-License-Identifier: GPL-3.0-or-later
// The entity and points of the callsign being typed, under the DXCC and Pts
// headings of the entry line, so that a busted call shows before it is logged.
#pragma once

namespace kori::ui {

// Shows what callField would score now: the entity's short name in cyan, or
// yellow when it would be a new multiplier in this tour, and its points;
// blank while it resolves to no entity. The points give way to a " DUPE"
// marker. REQUIRES: checkPartial has run for callField (dupeFlag is current).
void showCallInHand();

}  // namespace kori::ui
