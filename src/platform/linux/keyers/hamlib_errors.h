// SPDX-License-Identifier: GPL-3.0-or-later
// hamlib's error codes in words. rigerror() is not used: it appends
// hamlib's saved diagnostics to the message.
#pragma once

#include <string>

namespace kori::platform {

// For a code as hamlib returns it (negative) or its absolute value.
std::string hamlibErrorText(int code);
// The link to the rig failed: the rig or rigctld is gone.
bool isTransportError(int code);
// The rig lacks the call ("Feature not available", "not implemented").
bool isMissingFeature(int code);

}  // namespace kori::platform
