#include "ui/quit_dialog.h"

#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
#include "contest/config_file.h"
#include "log/log_export.h"
#include "log/log_file.h"
#include "platform/keys.h"

namespace kori::ui {
namespace {

void restoreFrameLine() {
  console::openPanel(7, 24, 51, 24, 1, 3);
  console::writeText(std::string(43, '\xC4') + '\xD9');
  console::openPanel(51, 24, 51, 24, 1, 1);
}

}  // namespace

void quitDialog() {
  console::openPanel(7, 24, 46, 24, 4, 14);
  console::writeText("   Do you really want to quit?  (Y/N)");
  std::uint8_t key = console::readKey();
  if (key == 0) {
    console::readKey();  // the scan code: the whole key answers "no"
  } else if (key == platform::keys::kEnter || key == 'Y' || key == 'y') {
    contest::writeConfigFile();
    log::writeLogTrailer();
    // The exports follow the score table; their failures are told, never fatal.
    std::string report = log::quitReport(log::writeExports(log::logFileName()));
    console::resetScreen();
    base::endProgram(0, report);
  }
  restoreFrameLine();
}

}  // namespace kori::ui
