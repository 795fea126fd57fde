// SPDX-License-Identifier: GPL-3.0-or-later
// The date and time columns of a QSO line read back as a UTC minute.
#pragma once

#include <array>
#include <optional>
#include <string_view>

#include "scoring/qso_rate.h"

namespace kori::log {

// The month of a logged date (MMM.DD.YYYY), with its dot.
inline constexpr std::array<std::string_view, 12> kMonthTexts = {
    "JAN.", "FEB.", "MAR.", "APR.", "MAY.", "JUN.", "JUL.", "AUG.", "SEP.", "OCT.", "NOV.", "DEC."};

// A logged date and time, UTC.
struct LoggedTime {
  int year = 0;
  int month = 0;  // 1..12
  int day = 0;
  int hour = 0;
  int minute = 0;
};

// A logged date MMM.DD.YYYY and time HH:MM read back; nullopt when either is
// not one (an edited or damaged line, a day the month does not have).
std::optional<LoggedTime> readLoggedTime(std::string_view date, std::string_view time);

// Its minute, for the rate.
std::optional<scoring::UtcMinute> loggedMinute(std::string_view date, std::string_view time);

}  // namespace kori::log
