// SPDX-License-Identifier: GPL-3.0-or-later
// The multiplexer notice is the first screen of the start, before the title
// and the memory report.
#include <gtest/gtest.h>

#include "app/start_up.h"
#include "console/console.h"
#include "console/screen.h"
#include "support/program_fixture.h"

namespace kori::app {
namespace {

class MultiplexerStartUpTest : public testing::ProgramTest {};

TEST_F(MultiplexerStartUpTest, TheNoticeComesFirstAndTheStartGoesOnAfterAKey) {
  fake.setMultiplexer({500, false});
  EXPECT_THROW(startUp(), platform::ScriptExhausted);  // at the notice
  EXPECT_NE(console::rowText(2).find("Esc and the next key arrive joined"), std::string::npos)
      << console::rowText(2);
  EXPECT_EQ(fake.folderLockTaken(), "ZT_KORI.lock") << "the lock comes before it";

  console::resetScreen();
  fake.pressKey(' ');
  EXPECT_THROW(startUp(), platform::ScriptExhausted);  // now at the memory prompt
  EXPECT_NE(console::rowText(2).find("kB of free memory"), std::string::npos)
      << console::rowText(2);
  EXPECT_NE(console::rowText(3).find("KORI_TEST"), std::string::npos) << "the title is shown";
}

}  // namespace
}  // namespace kori::app
