// SPDX-License-Identifier: GPL-3.0-or-later
#include "log/logged_time.h"

#include <chrono>
#include <cstddef>

#include "base/text.h"

namespace kori::log {
namespace {

// The decimal value of text[from, from + count), or -1 unless all are digits.
int digitsAt(std::string_view text, std::size_t from, std::size_t count) {
  int value = 0;
  for (std::size_t i = from; i < from + count; ++i) {
    if (i >= text.size() || !base::isDigit(text[i])) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

}  // namespace

std::optional<LoggedTime> readLoggedTime(std::string_view date, std::string_view time) {
  if (date.size() != 11 || date[6] != '.' || time.size() != 5 || time[2] != ':') {
    return std::nullopt;
  }
  LoggedTime logged;
  for (std::size_t m = 0; m < kMonthTexts.size(); ++m) {
    if (date.substr(0, 4) == kMonthTexts[m]) logged.month = static_cast<int>(m) + 1;
  }
  logged.day = digitsAt(date, 4, 2);
  logged.year = digitsAt(date, 7, 4);
  logged.hour = digitsAt(time, 0, 2);
  logged.minute = digitsAt(time, 3, 2);
  const std::chrono::year_month_day calendar{std::chrono::year{logged.year} / logged.month /
                                             logged.day};
  if (logged.month == 0 || logged.year < 0 || logged.day < 0 || !calendar.ok() || logged.hour < 0 ||
      logged.hour > 23 || logged.minute < 0 || logged.minute > 59) {
    return std::nullopt;
  }
  return logged;
}

std::optional<scoring::UtcMinute> loggedMinute(std::string_view date, std::string_view time) {
  std::optional<LoggedTime> logged = readLoggedTime(date, time);
  if (!logged) return std::nullopt;
  return scoring::utcMinute(logged->year, logged->month, logged->day, logged->hour, logged->minute);
}

}  // namespace kori::log
