// SPDX-License-Identifier: GPL-3.0-or-later
// The key-line notices as row 25 shows them: the event and the reason
// first, the target shortened in its middle to the room that is left.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace kori::ui {

// The text cut to the width in its middle, so that both what it names (a
// keyer, a model) and how it ends (a device's port, a baud) stay readable.
std::string fittedInMiddle(const std::string& text, std::size_t width);

// "Key line lost: cwdaemon at 1..port 6789" within the width: the event and
// the reason whole where they fit, the target shortened after them, and
// dropped when too little room is left for it to say anything.
std::string keyLineNoticeText(const platform::PortNotice& notice, std::size_t width);

}  // namespace kori::ui
