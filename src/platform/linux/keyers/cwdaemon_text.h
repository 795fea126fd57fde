// SPDX-License-Identifier: GPL-3.0-or-later
// The text of a cwdaemon request. cwdaemon takes some characters of a text
// as requests of their own ('^' asks for the reply; '+', '-' and '~' change
// its speed or gaps, '*' keys a prosign), so only the Morse characters and
// the space go over.
#pragma once

#include <string>
#include <string_view>

namespace kori::platform {

std::string cwdaemonText(std::string_view text);

}  // namespace kori::platform
