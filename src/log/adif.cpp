// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/adif.h"

#include <cstdio>

#include "contest/rules.h"

namespace kori::log {
namespace {

constexpr const char* kLineEnd = "\r\n";

// The number as ADIF's integer STX and SRX take it, or empty when it holds
// anything but digits (a number copied with letters stays a string alone).
std::string serialNumberOf(std::string_view number) {
  if (number.empty()) return {};
  for (char c : number) {
    if (c < '0' || c > '9') return {};
  }
  std::size_t first = number.find_first_not_of('0');
  return first == std::string_view::npos ? "0" : std::string(number.substr(first));
}

}  // namespace

std::string adifField(std::string_view name, std::string_view value) {
  std::string field = "<";
  field += name;
  field += ':';
  field += std::to_string(value.size());  // bytes
  field += '>';
  field += value;
  return field;
}

std::string adifRecord(const std::string& ownCall, const ExportQso& qso,
                       std::string_view contestId) {
  char date[16];
  char time[8];
  std::snprintf(date, sizeof date, "%04d%02d%02d", qso.year, qso.month, qso.day);
  std::snprintf(time, sizeof time, "%02d%02d", qso.hour, qso.minute);
  const std::string sentNumber = serialNumberOf(qso.sent);
  const std::string rcvdNumber = serialNumberOf(qso.rcvd);
  struct Field {
    std::string_view name;
    std::string_view value;
    bool whenGiven = false;  // left out when empty
  };
  const Field fields[] = {
      {"CALL", qso.call},
      {"QSO_DATE", date},
      {"TIME_ON", time},
      {"BAND", contest::kAdifBand},
      {"FREQ", contest::kAdifFrequency},
      {"MODE", contest::kModeText},
      {"RST_SENT", "599"},
      {"RST_RCVD", "599"},
      {"STX_STRING", qso.sent},
      {"SRX_STRING", qso.rcvd},
      {"STX", sentNumber, true},
      {"SRX", rcvdNumber, true},
      {"STATION_CALLSIGN", ownCall},
      {"CONTEST_ID", contestId},
  };
  std::string record;
  for (const Field& field : fields) {
    if (field.whenGiven && field.value.empty()) continue;
    record += adifField(field.name, field.value);
    record += ' ';
  }
  record += "<EOR>";
  return record;
}

std::string adifTimestamp(const platform::CivilTime& time) {
  char text[32];
  std::snprintf(text, sizeof text, "%04d%02d%02d %02d%02d%02d", time.year, time.month, time.day,
                time.hour, time.minute, time.second);
  return text;
}

std::string adifText(const ExportLog& log, std::string_view contestId,
                     const platform::CivilTime& created) {
  // A header must not begin with '<', or readers take the file as headerless.
  std::string text = "ADIF export of the " + log.ownCall + " contest log by zt-kori " +
                     std::string(programVersion());
  text += kLineEnd;
  text += adifField("ADIF_VER", "3.1.4") + kLineEnd;
  text += adifField("PROGRAMID", "zt-kori") + kLineEnd;
  text += adifField("PROGRAMVERSION", programVersion()) + kLineEnd;
  text += adifField("CREATED_TIMESTAMP", adifTimestamp(created)) + kLineEnd;
  text += "<EOH>";
  text += kLineEnd;
  for (const ExportQso& qso : log.qsos) {
    text += adifRecord(log.ownCall, qso, contestId);
    text += kLineEnd;
  }
  return text;
}

}  // namespace kori::log
