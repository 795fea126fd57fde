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

std::optional<scoring::UtcMinute> loggedMinute(std::string_view date, std::string_view time) {
  if (date.size() != 11 || date[6] != '.' || time.size() != 5 || time[2] != ':') {
    return std::nullopt;
  }
  int month = 0;
  for (std::size_t m = 0; m < kMonthTexts.size(); ++m) {
    if (date.substr(0, 4) == kMonthTexts[m]) month = static_cast<int>(m) + 1;
  }
  const int day = digitsAt(date, 4, 2), year = digitsAt(date, 7, 4);
  const int hour = digitsAt(time, 0, 2), minute = digitsAt(time, 3, 2);
  const std::chrono::year_month_day calendar{std::chrono::year{year} / month / day};
  if (month == 0 || year < 0 || !calendar.ok() || hour < 0 || hour > 23 || minute < 0 ||
      minute > 59) {
    return std::nullopt;
  }
  return scoring::utcMinute(year, month, day, hour, minute);
}

}  // namespace kori::log
