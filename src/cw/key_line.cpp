#include "cw/key_line.h"

namespace kori::cw {

void chooseKeyPort() {}
void setKeyLine(KeyLineState) {}

}  // namespace kori::cw
