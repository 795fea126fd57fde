#include "state/dispatch.h"

#include "console/console.h"
#include "console/keys.h"
#include "console/screen.h"
#include "state/program_exit.h"

namespace kori::state {

void dispatchKey() {
  if (console::readKey() == 0 && console::readKey() == console::keys::kAltX) {
    console::resetScreen();
    endProgram(0);
  }
}

}  // namespace kori::state
