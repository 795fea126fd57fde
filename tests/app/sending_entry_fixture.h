// SPDX-License-Identifier: GPL-3.0-or-later
// The main screen with the Morse table built, for the keys that send: what
// the key line keyed, read back as text, and a fresh entry to start from.
#pragma once

#include <string>
#include <string_view>

#include "cw/keyer_fixture.h"
#include "cw/morse.h"
#include "support/morse_code.h"
#include "ui/entry_fixture.h"

namespace kori::app {

class SendingEntryTest : public ui::EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    cw::initMorseTable();
  }
  // What the key line sent since the entry was last made, at the 30 ms dot.
  std::string keyed() const {
    return testing::decodeMorse(cw::marksOf(fake.lineChanges()), 30 * cw::kMs);
  }
  // A fresh entry holding what `typed` puts in it (a blank goes to the number).
  void enter(std::string_view typed) {
    ui::clearEntry();
    runText(typed);
    fake.clearRecords();
  }
};

}  // namespace kori::app
