// The start-up set-up dialogs: memory report, own callsign chain, sent
// number and sidetone.
#pragma once

namespace kori::setup {

void checkMemory();
void ownCallDialog();
void sentNumberDialog();
void soundDialog();

}  // namespace kori::setup
