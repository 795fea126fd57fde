#include "log/log_file.h"

namespace kori::log {

LoggedQso logQsoSteps(QsoFields&) { return {}; }
ShortString<11> currentDateText() { return "JAN.01.2000"; }
ShortString<8> currentTimeText() { return "00:00:00"; }
std::string logFileName() { return "log.log"; }
void logQso() {}
void commitQso() {}
void writeLogTrailer() {}

}  // namespace kori::log
