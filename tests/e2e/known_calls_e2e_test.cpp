// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori with a MASTER.SCP in its folder: the known calls that hold
// the typed text follow the logged ones in the partial-call grid, in light
// cyan, never twice; '?' stands for any one character; a damaged file is
// read and its skipped lines are told at start-up.
#include <gtest/gtest.h>

#include <string>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

using NamedKey = TerminalSession::NamedKey;

constexpr int kEntryRow = 23;
constexpr int kCallColumn = 17;
constexpr int kCallWidth = 13;
constexpr char kMainScreenText[] = "Alt+H for HELP";
constexpr int kLightGrey = 7, kLightCyan = 11, kLightRed = 12;

class KnownCallsEndToEnd : public ::testing::Test {
 protected:
  void startWith(const std::string& knownCalls) {
    session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
    session.writeFile("Texts.lst", shippedFile("Texts.lst"));
    session.writeFile("ZT_KORI.ini", "QQ9XYZ\r\n1\r\n60\r\n5030\r\n");
    session.writeFile("MASTER.SCP", knownCalls);
    session.start();
    ASSERT_TRUE(session.waitForText("kB of free memory")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
    ASSERT_TRUE(session.waitForText("OWN CALLSIGN")) << session.screenText();
  }
  void toMainScreen() {
    ASSERT_TRUE(session.pressEnterUntil(kMainScreenText)) << session.screenText();
    // A test that logs and then looks at this tour's colours must not
    // straddle a tour change.
    waitForRoomInTheTour(std::chrono::seconds(20));
  }

  void TearDown() override { quitFromMainScreen(session); }

  void logQso(const std::string& call, const std::string& rcvd) {
    logQsoAndWait(session, "QQ9XYZ.log", call, rcvd);
  }
  // Clears the call field and types text into it, waiting until it shows.
  void typeCall(const std::string& text) {
    for (int i = 0; i < kCallWidth; ++i) session.sendKey(NamedKey::kBackspace);
    session.sendText(text);
    std::string shown = text;
    for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    shown.resize(kCallWidth, ' ');
    ASSERT_TRUE(session.waitForTextAt(kEntryRow, kCallColumn, shown)) << session.screenText();
    session.settle();
  }

  // Grid cell n: five columns of six rows from row 7, column 3.
  std::string cellText(int n) const { return session.textAt(7 + n % 6, 3 + 9 * (n / 6), 9); }
  int cellColour(int n) const { return session.cell(7 + n % 6, 3 + 9 * (n / 6)).pcForeground(); }
  std::string gridText() const {
    std::string text;
    for (int row = 7; row <= 12; ++row) text += session.textAt(row, 3, 45) + "\n";
    return text;
  }

  TerminalSession session;
};

TEST_F(KnownCallsEndToEnd, KnownCallsFollowTheLoggedOnesInLightCyanAndNeverTwice) {
  ASSERT_NO_FATAL_FAILURE(
      startWith("# a known-calls file\r\nDL1ABC\r\ndl5zz\r\nOH2/DL9AA\r\n"
                "K1AB\r\nSM5DL\r\n"));
  EXPECT_EQ(session.textAt(15, 5, 20), std::string(20, ' ')) << "no note: nothing was skipped";
  ASSERT_NO_FATAL_FAILURE(toMainScreen());
  ASSERT_NO_FATAL_FAILURE(logQso("SM5DL", "5"));
  ASSERT_NO_FATAL_FAILURE(logQso("DL1ABC", "7"));

  ASSERT_NO_FATAL_FAILURE(typeCall("dl"));
  const std::pair<std::string, int> expected[] = {
      {"DL1ABC   ", kLightRed},  {"SM5DL    ", kLightRed},  {"DL5ZZ    ", kLightCyan},
      {"OH2/DL9A ", kLightCyan}, {"         ", kLightGrey},
  };
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(cellText(n), expected[n].first) << "cell " << n << "\n" << gridText();
    if (n < 4) {
      EXPECT_EQ(cellColour(n), expected[n].second) << "cell " << n;
    }
  }
  EXPECT_EQ(gridText().find("DL1ABC"), gridText().rfind("DL1ABC")) << gridText();

  // '?' for any one character, over the logged and the known calls.
  ASSERT_NO_FATAL_FAILURE(typeCall("dl?a"));
  EXPECT_EQ(cellText(0), "DL1ABC   ") << gridText();
  EXPECT_EQ(cellText(1), "OH2/DL9A ") << gridText();
  EXPECT_EQ(cellColour(1), kLightCyan);
  EXPECT_EQ(cellText(2), "         ") << gridText();
  // The dupe check stays exact.
  ASSERT_NO_FATAL_FAILURE(typeCall("dl?abc"));
  EXPECT_NE(session.textAt(kEntryRow, 44, 5), " DUPE");
  ASSERT_NO_FATAL_FAILURE(typeCall("dl1abc"));
  EXPECT_EQ(session.textAt(kEntryRow, 44, 5), " DUPE");
}

TEST_F(KnownCallsEndToEnd, DamagedFileIsReadAndItsSkippedLinesTold) {
  std::string content;
  for (int i = 0; i < 200000; ++i)
    content += (i % 50 == 0 ? "bad line " : "Q") + std::to_string(i) + "X\r\n";
  for (int c = 0; c < 256; ++c)
    if (c != '\r' && c != '\n') content += static_cast<char>(c);
  content += "\r\n" + std::string(5000, 'A') + "\r\nK1AB";  // no line end at the end
  ASSERT_NO_FATAL_FAILURE(startWith(content));
  EXPECT_TRUE(session.waitForText("MASTER.SCP: 196001 calls, 4002 lines skipped"))
      << session.screenText();
  ASSERT_NO_FATAL_FAILURE(toMainScreen());

  ASSERT_NO_FATAL_FAILURE(typeCall("q1999?x"));
  for (int n = 0; n < 10; ++n) {
    EXPECT_EQ(cellText(n), "Q1999" + std::to_string(n) + "X  ") << gridText();
    EXPECT_EQ(cellColour(n), kLightCyan) << "cell " << n;
  }
  EXPECT_EQ(cellText(10), "         ") << gridText();
  ASSERT_NO_FATAL_FAILURE(typeCall("k1ab"));
  EXPECT_EQ(cellText(0), "K1AB     ") << gridText();
}

}  // namespace
}  // namespace kori::testing
