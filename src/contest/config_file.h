// SPDX-License-Identifier: GPL-3.0-or-later
// The settings file ZT_KORI.ini.
//
// Four to six lines, CR LF: the own callsign (read upper-cased, up to the first
// character a callsign cannot hold); the keying port 1..6; the dot length
// in ms (20..196, two or three digits); the PTT lead time in ms and the automatic-CQ pause in 100
// ms, two digits each with nothing between ("0530"); while Enter sends, a fifth line "1" (run) or
// "2" (search and pounce); anything else there, or no fifth line, is off; while the still-to-work
// list is on, a sixth line "1" (the fifth is then written too, "0" when Enter sends nothing). A
// line that does not read as its setting leaves the default, so a four-line file leaves Enter as
// it always was and a five-line one the list off. Rewritten whole under a temporary name and
// renamed over the old file, so a crash leaves the old or the new settings.
#pragma once

namespace kori::contest {

inline constexpr const char* kConfigFileName = "ZT_KORI.ini";

void readConfigFile();
// Writes the settings; returns 0 or the error number, the old file
// still in place on an error.
[[nodiscard]] int saveConfigFile();
// The same, with a failure a fatal I/O error.
void writeConfigFile();

}  // namespace kori::contest
