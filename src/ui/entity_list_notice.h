// SPDX-License-Identifier: GPL-3.0-or-later
// The running contest's entity list, read at start-up with the notice of a
// missing DXCC.lst.
#pragma once

namespace kori::ui {

// Reads DXCC.lst into the running contest's table. When it is not there a
// notice tells that only points and multipliers need it: any key goes on with
// an empty list, Alt+X ends the program.
void loadEntityList();

}  // namespace kori::ui
