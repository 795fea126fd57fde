// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori in a pseudo-terminal: the title banner as the terminal
// shows it, every way of ending restores the terminal, Ctrl keys never stop
// the program, and a terminal below 80 x 25 gets a notice until it grows.
#include <gtest/gtest.h>

#include <csignal>
#include <string>

#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

// The banner stays on rows 1..5 while start-up runs, whatever dialogs follow.
constexpr char kBannerText[] = "KORI_TEST";

void expectBanner(const TerminalSession& session) {
  EXPECT_EQ(session.textAt(2, 63, 15), "  \"ZT-Veldra\"  ") << session.screenText();
  EXPECT_EQ(session.textAt(3, 63, 15), "   KORI_TEST   ");
  EXPECT_EQ(session.textAt(4, 69, 9), "by QQ0XYZ");
  EXPECT_EQ(session.cell(1, 61).text, "┌");
  EXPECT_EQ(session.cell(4, 79).text, "┘");
  for (int row = 1; row <= 5; ++row) {
    for (int column = 1; column <= 80; ++column) {
      bool inBox = row >= 2 && row <= 3 && column >= 63 && column <= 77;
      CellView cell = session.cell(row, column);
      ASSERT_EQ(cell.pcBackground(), inBox ? 4 : 1) << "row " << row << " column " << column;
      if (inBox) {
        ASSERT_EQ(cell.pcForeground(), 15) << "row " << row << " column " << column;
      }
    }
  }
  for (int column = 69; column < 78; ++column)
    EXPECT_EQ(session.cell(4, column).pcForeground(), 12);
}

void expectTerminalRestored(const TerminalSession& session) {
  EXPECT_FALSE(session.alternateScreen()) << "the alternate screen was not left";
  EXPECT_TRUE(session.cursorVisible());
  EXPECT_FALSE(session.terminalRaw()) << "the terminal modes were not restored";
  const std::string& output = session.output();
  EXPECT_NE(output.find("\033[?1049l"), std::string::npos) << "no rmcup";
  EXPECT_NE(output.rfind("\033[39;49m"), std::string::npos) << "colours not reset";
}

TEST(ProgramTerminal, ShowsTheTitleBannerInItsColours) {
  TerminalSession session;
  session.start();
  ASSERT_TRUE(session.waitForText(kBannerText)) << session.screenText();
  session.settle();
  EXPECT_TRUE(session.alternateScreen());
  EXPECT_TRUE(session.terminalRaw());
  expectBanner(session);
}

TEST(ProgramTerminal, AltXEndsWithCodeZeroAndRestoresTheTerminal) {
  TerminalSession session;
  session.start();
  ASSERT_TRUE(session.waitForText(kBannerText)) << session.screenText();
  session.sendAlt('x');
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.exitedWith(0)) << status.describe();
  expectTerminalRestored(session);
}

TEST(ProgramTerminal, CtrlKeysNeverStopSuspendOrEndIt) {
  TerminalSession session;
  session.start();
  ASSERT_TRUE(session.waitForText(kBannerText)) << session.screenText();
  for (char letter : {'c', 'z', '\\', 's', 'q'}) session.sendCtrl(letter);
  session.sendCtrl('s');  // left on: flow control would now hold the output
  session.sendAlt('x');
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.exitedWith(0)) << status.describe();
}

class EndingSignal : public ::testing::TestWithParam<int> {};

TEST_P(EndingSignal, EndsByTheSignalWithTheTerminalRestored) {
  TerminalSession session;
  session.start();
  ASSERT_TRUE(session.waitForText(kBannerText)) << session.screenText();
  session.settle();
  session.signal(GetParam());
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.killedBy(GetParam())) << status.describe();
  expectTerminalRestored(session);
}

INSTANTIATE_TEST_SUITE_P(Orderly, EndingSignal, ::testing::Values(SIGTERM, SIGHUP),
                         [](const auto& info) { return sigabbrev_np(info.param); });
INSTANTIATE_TEST_SUITE_P(Fatal, EndingSignal, ::testing::Values(SIGSEGV, SIGBUS, SIGABRT),
                         [](const auto& info) { return sigabbrev_np(info.param); });

TEST(ProgramTerminal, ClosingTheTerminalEndsItByHangUp) {
  TerminalSession session;
  session.start();
  ASSERT_TRUE(session.waitForText(kBannerText)) << session.screenText();
  session.hangUp();
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.killedBy(SIGHUP)) << status.describe();
}

TEST(ProgramTerminal, UnknownTermEndsWithAMessageAndTheTerminalUntouched) {
  TerminalSession::Options options;
  options.term = "no-such-terminal";
  TerminalSession session(options);
  session.start();
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.exitedWith(1)) << status.describe();
  EXPECT_NE(session.output().find("terminal type \"no-such-terminal\" is unknown"),
            std::string::npos)
      << session.output();
  EXPECT_FALSE(session.alternateScreen());
  EXPECT_FALSE(session.terminalRaw());
}

TEST(ProgramTerminal, TooSmallTerminalShowsANoticeUntilItIsLargeEnough) {
  TerminalSession::Options options;
  options.columns = 60;
  options.rows = 20;
  TerminalSession session(options);
  session.start();
  ASSERT_TRUE(session.waitForText("80 x 25")) << session.screenText();
  session.settle();
  EXPECT_EQ(session.screenText().find(kBannerText), std::string::npos);

  session.resize(80, 25);
  ASSERT_TRUE(session.waitForText(kBannerText)) << session.screenText();
  session.settle();
  expectBanner(session);
  EXPECT_EQ(session.screenText().find("80 x 25"), std::string::npos) << session.screenText();

  session.resize(79, 25);
  ASSERT_TRUE(session.waitForText("80 x 25")) << session.screenText();
  EXPECT_TRUE(session.waitFor([&] {
    return session.screenText().find(kBannerText) == std::string::npos;
  })) << session.screenText();

  session.resize(100, 30);
  ASSERT_TRUE(session.waitForText(kBannerText)) << session.screenText();
  session.settle();
  expectBanner(session);
  for (int row = 1; row <= 30; ++row) {
    std::string outside = row <= 25 ? session.textAt(row, 81, 20) : session.rowText(row);
    EXPECT_EQ(outside.find_first_not_of(' '), std::string::npos)
        << "row " << row << ": " << outside;
  }
  session.sendAlt('x');
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

}  // namespace
}  // namespace kori::testing
