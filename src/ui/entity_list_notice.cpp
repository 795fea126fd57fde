// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/entity_list_notice.h"

#include "base/program_exit.h"
#include "console/console.h"
#include "console/screen.h"
#include "platform/keys.h"
#include "scoring/entity_table.h"

namespace kori::ui {
namespace {

void showMissingFileNotice() {
  console::openPanel(5, 2, 37, 5, 1, 15);
  console::writeText(" The entity list file DXCC.lst");
  console::gotoXY(1, 2);
  console::writeText(" is not found. It is needed only");
  console::gotoXY(1, 3);
  console::writeText(" for detecting QSO points and");
  console::gotoXY(1, 4);
  console::writeText(" multipliers.");
  console::openPanel(5, 6, 37, 7, 0, 7);
  console::writeText("  OK ?     Any key to continue,");
  console::gotoXY(1, 2);
  console::writeText("           \"Alt+X\" to EXIT...");
  console::doubleBeep();
  if (console::readKey() == 0 && console::readKey() == platform::keys::kAltX) {
    console::resetScreen();
    base::endProgram(0);
  }
}

}  // namespace

void loadEntityList() {
  if (scoring::loadEntityTable(scoring::entityTable) == scoring::EntityListStatus::notFound)
    showMissingFileNotice();
}

}  // namespace kori::ui
