#include "cw/morse.h"

namespace kori::cw {

MorseTable morseTable;

void initMorseTable() {}

}  // namespace kori::cw
