// The partial-call grid under the frame's top and the " DUPE" marker on the
// entry line, for the callsign being typed.
#pragma once

namespace kori::ui {

// Shows the logged stations whose key holds callField (30 at most, light red
// when worked in this tour) and the marker when callField is a dupe; sets
// dupeFlag. With fewer than two characters the grid is empty and the flag and
// a marker drawn before stay.
void checkPartial();

}  // namespace kori::ui
