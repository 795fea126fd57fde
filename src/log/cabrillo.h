// Cabrillo 3.0: the header tags and one QSO: line per QSO in the columns of
// the QSO template, CR LF line ends.
#pragma once

#include <cstdint>
#include <string>

#include "log/log_export.h"

namespace kori::log {

// "QSO: freq mo date time call rst exch call rst exch", trailing spaces cut.
std::string cabrilloQsoLine(const std::string& ownCall, const ExportQso& qso);
// The whole file, from START-OF-LOG: to END-OF-LOG:.
std::string cabrilloText(const ExportLog& log, std::uint32_t claimedScore);

}  // namespace kori::log
