#include "console/main_screen.h"

#include "console/console.h"
#include "console/screen.h"

namespace kori::console {

void showTitle() {
  toneOff();
  resetScreen();
  openPanel(1, 1, 80, 5, 1, 12);
  drawFrame(61, 1, 79, 4, 12);
  gotoXY(69, 4);
  writeText("by QQ0XYZ");
  openPanel(63, 2, 77, 3, 4, 15);
  writeText("  \"ZT-Veldra\"");
  writeLine();
  writeText("   KORI_TEST");
}

void drawMainScreen() {}
void drawFkeyBox(int) {}
void showRecentQsos() {}
void showResults() {}
void showTourMultipliers() {}
void showHelp() {}
void setTestLamp(bool) {}
void setCwKeysHeader(bool) {}

}  // namespace kori::console
