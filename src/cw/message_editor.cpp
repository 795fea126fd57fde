#include "cw/message_editor.h"

namespace kori::cw {

void editMessages() {}

}  // namespace kori::cw
