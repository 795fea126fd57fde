// SPDX-License-Identifier: GPL-3.0-or-later
// Cabrillo 3.0: the header tags and one QSO: line per QSO in the columns of
// the QSO template, CR LF line ends.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "log/log_export.h"
#include "log/station_file.h"

namespace kori::log {

// "QSO: freq mo date time call rst exch call rst exch", trailing spaces cut.
std::string cabrilloQsoLine(const std::string& ownCall, const ExportQso& qso);
// A contest name as robots match it: one word, each run of spaces a '-'.
std::string contestWord(std::string_view contestName);
// The CONTEST value: the station file's, else the contest name's word.
std::string cabrilloContest(const ExportLog& log, const StationFile& station);
// The CATEGORY-STATION a call's suffix tells: /P is PORTABLE; /M, /MM and /AM
// are MOBILE (Cabrillo lists no maritime or aeronautical station); else FIXED.
std::string_view stationCategoryOfCall(std::string_view call);
// The operator's call: the call without the suffix that stationCategoryOfCall
// reads (a prefix such as OH0/ stays).
std::string_view operatorOfCall(std::string_view call);
// The tags only the operator can fill in that the station file leaves unset.
std::vector<std::string_view> missingOperatorTags(const StationFile& station);
// The whole file, from START-OF-LOG: to END-OF-LOG:. The header holds the
// program's tags with the station file's values where it sets them, then the
// station file's other tags in its order; the QSO lines go in log.qsos' order.
std::string cabrilloText(const ExportLog& log, std::uint32_t claimedScore,
                         const StationFile& station = {});

}  // namespace kori::log
