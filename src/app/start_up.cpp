#include "app/start_up.h"

#include "contest/config_file.h"
#include "cw/morse.h"
#include "scoring/score.h"
#include "ui/entity_list_notice.h"
#include "ui/log_messages.h"
#include "ui/main_screen.h"
#include "ui/port_dialog.h"
#include "ui/startup_dialogs.h"

namespace kori::app {
namespace {

using Step = void (*)();

constexpr Step kOwnCallChain[] = {
    contest::readConfigFile,  // ZT_KORI.ini; the defaults stand without it
    ui::ownCallDialog,
    ui::loadContestLog,  // the old log becomes the backup and is replayed
    ui::sentNumberDialog,    ui::soundDialog, ui::chooseKeyPort,
};

constexpr Step kStartUp[] = {
    ui::showTitle,
    ui::checkMemory,  // fixes the QSO capacity
    cw::initMorseTable,
    ui::messageTextsDialog,  // Texts.lst, or its notice
    ui::loadEntityList,      // DXCC.lst, or its notice
    scoring::resetScoring,  ownCallChain, ui::drawMainScreen,
};

}  // namespace

void startUp() {
  for (Step step : kStartUp) step();
}

void ownCallChain() {
  for (Step step : kOwnCallChain) step();
}

}  // namespace kori::app
