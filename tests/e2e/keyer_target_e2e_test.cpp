// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori with ports mapped to keyers that take text: the port
// dialog names each without reaching it, and a keyer that cannot be opened
// keys nothing while the program goes on and says why.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <string>

#include "e2e/terminal_session.h"
#include "support/daemon_process.h"

namespace kori::testing {
namespace {

TEST(KeyerTargetEndToEnd, TheDialogNamesEachKeyerAndOneThatCannotOpenKeysNothing) {
  TerminalSession session;
  std::string port = std::to_string(freeLoopbackPort(SOCK_DGRAM));
  session.writeFile("Ports.lst", "COM1 cwdaemon:127.0.0.1:" + port +
                                     "\nCOM2 winkeyer:/dev/zt-kori-no-such-keyer\n"
                                     "COM3 rigctld:[::1\nCOM4 none\nLPT1 none\nLPT2 none\n");
  session.writeFile("ZT_KORI.ini", "QQ0XYZ\r\n1\r\n30\r\n5030\r\n");
  session.writeFile("Texts.lst",
                    "F1:  CQ TEST $\r\nF2:\r\nF3:\r\nF4:\r\nF5:\r\nF6:\r\nF7:\r\nF8:\r\nF9:\r\n"
                    "F10:\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
  session.start();
  ASSERT_TRUE(session.answerStartUpToPortDialog()) << session.screenText();
  ASSERT_TRUE(session.waitForText("cwdaemon at 127.0.0.1 port " + port)) << session.screenText();
  EXPECT_EQ(session.rowText(12).find("not available"), std::string::npos) << session.rowText(12);

  session.sendKey(TerminalSession::NamedKey::kDown);
  ASSERT_TRUE(session.waitForText("Winkeyer on /dev/zt-kori-no-such-keyer not available"))
      << session.screenText();
  EXPECT_NE(session.rowText(13).find("missing"), std::string::npos) << session.rowText(13);
  session.sendKey(TerminalSession::NamedKey::kDown);
  ASSERT_TRUE(session.waitForText("rigctld:[::1 not available")) << session.screenText();
  EXPECT_NE(session.rowText(13).find("ends with ]"), std::string::npos) << session.rowText(13);

  session.sendKey(TerminalSession::NamedKey::kHome);
  session.settle();
  session.send("\r");
  ASSERT_TRUE(session.waitForText("CW FUNCs SENDER")) << session.screenText();
  // Told at once on the main screen, not only after the first message.
  ASSERT_TRUE(session.waitForText("Key line not available: refused")) << session.screenText();
  session.settle();
  // A message runs on the program's own timing without a keyer, and Esc stops it.
  session.sendKey(TerminalSession::NamedKey::kF1);
  session.settle(100);
  session.send("\x1b");

  bool asked = false;
  for (int tries = 0; tries < 10 && !asked; ++tries) {  // once the message has stopped
    session.sendAlt('x');
    asked = session.waitForText("(Y/N)", 1000);
  }
  ASSERT_TRUE(asked) << session.screenText();
  session.send("y");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

}  // namespace
}  // namespace kori::testing
