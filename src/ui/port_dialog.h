// SPDX-License-Identifier: GPL-3.0-or-later
// The keying-port dialog of start-up, and the notice of a port lost while the
// program runs.
#pragma once

namespace kori::ui {

// Sets portChoice and opens the chosen port with its keyer, the line idle.
void chooseKeyPort();
// Shows once, on the bottom row, that the port was lost during the run.
void showPortNotice();

}  // namespace kori::ui
