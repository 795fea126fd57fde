// The keying port: PTT and key lines of a serial or parallel port.
#pragma once

#include <cstdint>

namespace kori::cw {

enum class KeyLineState { Idle, Ptt, KeyDown };

// Choosing the port at start-up and putting it into its three states.
void chooseKeyPort();
void setKeyLine(KeyLineState state);

}  // namespace kori::cw
