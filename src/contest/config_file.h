// The settings file ZT_KORI.ini.
//
// Four lines, CR LF: the own callsign; the keying port 1..6; the dot length
// in ms; the PTT lead time in ms and the automatic-CQ pause in 100 ms, two
// digits each with nothing between ("0530"). A line that does not read as
// its setting leaves the default. Rewritten whole under a temporary name and
// renamed over the old file, so a crash leaves the old or the new settings.
#pragma once

namespace kori::contest {

inline constexpr const char* kConfigFileName = "ZT_KORI.ini";

void readConfigFile();
void writeConfigFile();

}  // namespace kori::contest
