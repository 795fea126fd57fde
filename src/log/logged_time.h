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

// The minute of a logged date MMM.DD.YYYY and time HH:MM; nullopt when either
// is not one (an edited or damaged line).
std::optional<scoring::UtcMinute> loggedMinute(std::string_view date, std::string_view time);

}  // namespace kori::log
