#include "log/cabrillo.h"

#include <cstdio>

#include "contest/rules.h"

namespace kori::log {
namespace {

constexpr const char* kLineEnd = "\r\n";

// Left-aligned in width columns and one space after; a longer text is kept whole.
void appendColumn(std::string& line, std::string_view text, std::size_t width) {
  line += text;
  if (text.size() < width) line.append(width - text.size(), ' ');
  line += ' ';
}

}  // namespace

std::string cabrilloQsoLine(const std::string& ownCall, const ExportQso& qso) {
  char dateTime[32];
  std::snprintf(dateTime, sizeof dateTime, "%04d-%02d-%02d %02d%02d", qso.year, qso.month, qso.day,
                qso.hour, qso.minute);
  // The template's columns: freq 6-10 right-aligned, mode 12-13, date 15-24,
  // time 26-29, then call 13, rst 3, exch 6 for each side.
  std::string line = "QSO:  " + std::string(contest::kCabrilloFrequency) + " " +
                     std::string(contest::kModeText) + " ";
  line += dateTime;
  line += ' ';
  appendColumn(line, ownCall, 13);
  appendColumn(line, "599", 3);
  appendColumn(line, qso.sent, 6);
  appendColumn(line, qso.call, 13);
  appendColumn(line, "599", 3);
  line += qso.rcvd;
  return line;
}

std::string cabrilloText(const ExportLog& log, std::uint32_t claimedScore) {
  std::string text;
  auto tag = [&text](std::string_view name, std::string_view value) {
    text += name;
    text += ": ";
    text += value;
    text += kLineEnd;
  };
  tag("START-OF-LOG", "3.0");
  tag("CALLSIGN", log.ownCall);
  tag("CONTEST", log.contestName);
  tag("CATEGORY-OPERATOR", "SINGLE-OP");
  tag("CATEGORY-BAND", contest::kCabrilloBand);
  tag("CATEGORY-MODE", contest::kModeText);
  tag("CLAIMED-SCORE", std::to_string(claimedScore));
  tag("CREATED-BY", "zt-kori " + std::string(programVersion()));
  // Dupes stay in: the robot wants the whole log and judges them itself.
  for (const ExportQso& qso : log.qsos) {
    text += cabrilloQsoLine(log.ownCall, qso);
    text += kLineEnd;
  }
  text += "END-OF-LOG:";
  text += kLineEnd;
  return text;
}

}  // namespace kori::log
