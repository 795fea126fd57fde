#include "cw/keyboard_sender.h"

namespace kori::cw {

void keyboardSender() {}
void autoCq() {}
void editPttDelay() {}
void editAutoCqPause() {}

}  // namespace kori::cw
