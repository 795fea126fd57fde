// SPDX-License-Identifier: GPL-3.0-or-later
// A started contest with a complete station file, quit through the dialog.
#pragma once

#include "log/log_fixture.h"
#include "ui/quit_dialog.h"

namespace kori::ui {

class QuitTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    writeCompleteStationFile();  // so the exports have nothing to hint at
    startNewLog();
  }

  base::ProgramExit quit() {
    fake.pressKey('Y');
    return expectEnd([] { ui::quitDialog(); });
  }
};

// The same with one QSO logged before the quit.
class QuitAfterOneQsoTest : public QuitTest {
 protected:
  void SetUp() override {
    QuitTest::SetUp();
    commit("QQ3ABC", "23", "18:05", "017");
  }
};

}  // namespace kori::ui
