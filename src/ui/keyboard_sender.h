// SPDX-License-Identifier: GPL-3.0-or-later
// Keying what is typed, the automatic CQ, and the PTT lead and CQ pause editors.
#pragma once

namespace kori::ui {

void keyboardSender();
void autoCq();
void editPttDelay();
void editAutoCqPause();

}  // namespace kori::ui
