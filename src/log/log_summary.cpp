// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/log_summary.h"

#include "log/log_export.h"
#include "log/log_format.h"
#include "platform/cp437.h"
#include "platform/files.h"

namespace kori::log {
namespace {

// As many rows as a terminal shows beside a few lines of table.
constexpr int kBlockRows = 10, kAsciiRows = 20;

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Code page 437 text as UTF-8.
std::string utf8OfCp437(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) appendUtf8(out, platform::cp437::toUnicode(static_cast<std::uint8_t>(c)));
  return out;
}

}  // namespace

LogSummary summaryOfLog(const std::string& logPath, scoring::BarStyle style) {
  LogSummary summary;
  std::vector<std::string> lines;
  if (int error = platform::readLines(logPath, lines, nullptr, kMostLogBytes)) {
    summary.errors.push_back(platform::fileProblemText(logPath, error, platform::FileUse::Read));
    return summary;
  }
  const ExportLog log = readExportLog(lines);
  if (log.qsos.empty()) {
    summary.errors.push_back(logPath + " holds no readable QSO line");
    return summary;
  }
  const std::string entityList = entityListFor(logPath);
  bool listRead = false;
  const std::unique_ptr<scoring::Score> score = rescoreLog(log, entityList, &listRead);
  if (!listRead)
    summary.notices.push_back("no " + entityList + ": the points are counted without it");
  const scoring::ContestSummary figures =
      scoring::summarize(*score, scoring::lastQsoMinute(score->rate));
  for (const std::string& line : scoring::summaryLines(
           figures, style, style == scoring::BarStyle::blocks ? kBlockRows : kAsciiRows)) {
    summary.text += utf8OfCp437(line) + "\n";
  }
  return summary;
}

}  // namespace kori::log
