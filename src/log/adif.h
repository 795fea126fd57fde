// ADIF 3.1.4 text: a header opened by a line of text, then one record per
// QSO, every field <NAME:length>value with its length in bytes, CR LF line ends.
#pragma once

#include <string>
#include <string_view>

#include "log/log_export.h"

namespace kori::log {

// "<NAME:length>value".
std::string adifField(std::string_view name, std::string_view value);
// One record, ended by <EOR>, without a line end.
std::string adifRecord(const std::string& ownCall, const ExportQso& qso);
// The whole file.
std::string adifText(const ExportLog& log);

}  // namespace kori::log
