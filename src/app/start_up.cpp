// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/start_up.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "base/program_exit.h"
#include "console/screen.h"
#include "contest/config_file.h"
#include "contest/folder_lock_file.h"
#include "cw/morse.h"
#include "platform/platform.h"
#include "scoring/score.h"
#include "ui/clock_notice.h"
#include "ui/entity_list_notice.h"
#include "ui/known_calls_notice.h"
#include "ui/log_messages.h"
#include "ui/main_screen.h"
#include "ui/multiplexer_notice.h"
#include "ui/port_dialog.h"
#include "ui/startup_dialogs.h"

namespace kori::app {
namespace {

using Step = void (*)();

// Two programs in one folder would interleave their commits in one log and
// hand out the same numbers; the second is refused before it writes a byte.
void lockContestFolder() {
  const platform::FolderLock lock =
      platform::current().lockWorkingFolder(contest::kFolderLockFileName);
  if (lock.error == 0) return;
  const std::string lockPath = lock.folder + "/" + contest::kFolderLockFileName;
  std::string report =
      lock.error == EWOULDBLOCK ? "zt-kori: another zt-kori is running in " + lock.folder +
                                      ": one program per contest folder"
      : lock.error == ELOOP ? "zt-kori: " + lockPath +
                                  " is a link, not the folder's lock: remove it, then start again"
                            : "zt-kori: cannot lock " + lockPath + ": " + std::strerror(lock.error);
  console::resetScreen();
  base::endProgram(1, report);
}

constexpr Step kOwnCallChain[] = {
    contest::readConfigFile,  // ZT_KORI.ini; the defaults stand without it
    ui::ownCallDialog,
    ui::loadContestLog,  // the old log becomes the backup and is replayed
    ui::sentNumberDialog,    ui::soundDialog, ui::chooseKeyPort,
};

constexpr Step kStartUp[] = {
    lockContestFolder,  // before anything is shown or written
    // The first screen, when the terminal passes Esc joined with the next key.
    ui::multiplexerNotice,
    ui::showTitle,
    ui::checkMemory,  // fixes the QSO capacity
    cw::initMorseTable,
    ui::messageTextsDialog,  // Texts.lst, or its notice
    ui::loadEntityList,      // DXCC.lst, or its notice
    ui::loadKnownCalls,      // MASTER.SCP when there is one
    scoring::resetScoring,
    ownCallChain,
    ui::drawMainScreen,
    // Both notices share the bottom row and the later one stands: a keyer
    // that did not open is told last, before the first message.
    ui::checkClockWhenDue,
    ui::showPortNotice,
};

}  // namespace

void startUp() {
  for (Step step : kStartUp) step();
}

void ownCallChain() {
  for (Step step : kOwnCallChain) step();
}

}  // namespace kori::app
