// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen over a started log: QSOs committed as the cycle commits
// them, the next cycle begun, and keys dispatched as on the main screen.
#pragma once

#include <string>
#include <string_view>

#include "app/dispatch.h"
#include "app/main_loop.h"
#include "console/console.h"
#include "contest/contest_state.h"
#include "log/log_fixture.h"
#include "platform/keys.h"
#include "ui/main_screen.h"

namespace kori::ui {

class LoggingScreenTest : public testing::LogTest {
 protected:
  void SetUp() override {
    LogTest::SetUp();
    startNewLog();
    fake.setWallClock({2024, 1, 14, 18, 5, 0});
    ui::drawMainScreen();
    app::clearEntry();
  }

  // A QSO committed at HH:MM, then the entry cleared as the next cycle does.
  void logged(const std::string& call, const std::string& rcvd, const std::string& time) {
    commit(call, rcvd, time);
    app::clearEntry();
  }

  // Keys typed on the main screen, each dispatched.
  void keys(std::string_view text) {
    fake.typeText(text);
    while (fake.keysLeft() > 0) app::dispatchKey();
  }
  void altKey(std::uint8_t scanCode) {
    fake.pressExtended(scanCode);
    while (fake.keysLeft() > 0) app::dispatchKey();
  }

  static std::string row(int row, int from, int to) { return console::rowText(row, from, to); }
  // Grid cell n (0..29) as the partial-call check lays them out.
  static std::string cell(int n) {
    const int x = 3 + 9 * (n / 6), y = 7 + n % 6;
    return console::rowText(y, x, x + 7);
  }
};

}  // namespace kori::ui
