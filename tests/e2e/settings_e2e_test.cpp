// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori in a terminal with settings of its own: a callsign written
// in lower case and the slowest dot the automatic CQ reaches.
#include <gtest/gtest.h>

#include <string>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

TEST(SettingsEndToEnd, ALowerCaseCallAndA196MsDotComeBackAsThemselves) {
  struct Case {
    const char* settings;
    const char* written;  // after a start confirmed as offered and a quit
  };
  const Case cases[] = {
      {"qq1abc\r\n2\r\n196\r\n1040\r\n", "QQ1ABC\r\n2\r\n196\r\n1040\r\n"},
      {"qq1abc 5\n1\n150\n0530\n", "QQ1ABC\r\n1\r\n150\r\n0530\r\n"},
  };
  for (const Case& c : cases) {
    TerminalSession session;
    session.writeFile("ZT_KORI.ini", c.settings);
    session.start();
    ASSERT_NO_FATAL_FAILURE(answerStartUp(
        session, {.textsMissing = true, .entitiesMissing = true, .logMissing = true}));
    EXPECT_TRUE(session.fileExists("QQ1ABC.log")) << "the log is named for the call as logged";
    EXPECT_FALSE(session.fileExists("qq1abc.log"));

    session.sendAlt('x');
    ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
    session.sendText("y");
    ExitStatus status = session.waitExit();
    ASSERT_TRUE(status.exitedWith(0)) << status.describe() << session.output();
    EXPECT_EQ(session.readFile("ZT_KORI.ini"), c.written);
  }
}

}  // namespace
}  // namespace kori::testing
