// SPDX-License-Identifier: GPL-3.0-or-later
// Start-up: everything the program does once before the first QSO.
#pragma once

namespace kori::app {

// The whole start-up, in order (start_up.cpp lists its steps).
void startUp();
// Its own-callsign chain: the settings, the own callsign and its entity, the
// backup and replay of that callsign's log, the sent number, the sidetone
// and the keying port.
void ownCallChain();

}  // namespace kori::app
