// zt-kori: contest logger and CW keyer.
#include "app/main_loop.h"
#include "platform/linux/run_on_linux.h"

int main() { return kori::platform::runOnLinux(kori::app::runProgram); }
