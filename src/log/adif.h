// SPDX-License-Identifier: GPL-3.0-or-later
// ADIF 3.1.4 text: a header opened by a line of text, then one record per
// QSO, every field <NAME:length>value with its length in bytes, CR LF line ends.
#pragma once

#include <string>
#include <string_view>

#include "log/log_export.h"
#include "platform/platform.h"

namespace kori::log {

// "<NAME:length>value".
std::string adifField(std::string_view name, std::string_view value);
// One record, ended by <EOR>, without a line end; contestId is the Cabrillo
// CONTEST word.
std::string adifRecord(const std::string& ownCall, const ExportQso& qso,
                       std::string_view contestId);
// "YYYYMMDD HHMMSS", UTC.
std::string adifTimestamp(const platform::CivilTime& time);
// The whole file, its header stamped with created; the records go in
// log.qsos' order.
std::string adifText(const ExportLog& log, std::string_view contestId,
                     const platform::CivilTime& created);
// The header's creation-time field, so that two exports can be compared apart
// from it.
inline constexpr std::string_view kAdifCreatedField = "<CREATED_TIMESTAMP:15>";

}  // namespace kori::log
