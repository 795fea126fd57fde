// SPDX-License-Identifier: GPL-3.0-or-later
// The licence, as both programs' --version text gives it after the version.
#pragma once

namespace kori::base {

inline constexpr const char* kLicenceText =
    "License GPL-3.0-or-later: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
    "This is free software: you are free to change and redistribute it.\n"
    "There is NO WARRANTY, to the extent permitted by law.\n";

}  // namespace kori::base
