// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen at the start of a QSO entry cycle, with keys to script.
#pragma once

#include <initializer_list>
#include <string_view>

#include "app/dispatch.h"
#include "app/main_loop.h"
#include "console/console.h"
#include "contest/contest_state.h"
#include "platform/platform.h"
#include "support/program_fixture.h"
#include "support/scripted_key.h"
#include "ui/main_screen.h"

namespace kori::ui {

using app::clearEntry;
using app::dispatchKey;
using contest::ContestState;
using contest::entryCycle;
using contest::EntryCycle;
using contest::state;

using testing::K;

class EntryTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    state.ownCall = "QQ3ABC";
    ui::drawMainScreen();
    clearEntry();
  }

  void press(std::initializer_list<K> keys, std::int64_t atMicros = 0) {
    for (const K& k : keys) {
      if (k.key.extended) {
        fake.pressExtended(k.key.code, atMicros);
      } else {
        fake.pressKey(k.key.code, atMicros);
      }
    }
  }
  void type(std::string_view text) { fake.typeText(text); }

  // Dispatches keys until the script is used up.
  void dispatchAll() {
    while (fake.keysLeft() > 0) dispatchKey();
  }
  void run(std::initializer_list<K> keys) {
    press(keys);
    dispatchAll();
  }
  void runText(std::string_view text) {
    type(text);
    dispatchAll();
  }

  // Sets the wall clock and starts the screen's clock over, as at start-up.
  void startClockAt(int hour, int minute, int second) {
    fake.setWallClock({2024, 1, 14, hour, minute, second});
    state.currentTour = state.previousTour = static_cast<std::uint8_t>(minute / 10 + 1);
    ui::showResults();
  }
};

}  // namespace kori::ui
