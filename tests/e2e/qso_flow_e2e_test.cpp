// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori keying a trace key line at contest speed: the number typed
// while the exchange goes out lands in the number field, Enter and the message
// keys pressed during a send follow it, the Enter-sends modes run and search
// and pounce, a dupe gets "QSO B4" first, Alt+X stops a send and asks to quit,
// cut numbers are logged as digits, and Ctrl+F finds a call in the log editor.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"
#include "e2e/trace_reading.h"

namespace kori::testing {
namespace {

constexpr char kTrace[] = "keying.trace";
constexpr char kLog[] = "QQ0XYZ.log";
constexpr std::int64_t kUnitMicros = 30000;
constexpr int kEntryRow = 23, kCallColumn = 17, kNumberColumn = 35;
constexpr char kLongCq[] = "CQ CQ CQ CQ CQ CQ";  // F3

class QsoFlowEndToEnd : public ::testing::Test {
 protected:
  // Only COM1 keys, and only into the trace file; `fifthLine` is the
  // settings' Enter-sends mode (empty: none).
  void startWith(const std::string& fifthLine) {
    session.writeFile("Ports.lst",
                      "COM1 trace:keying.trace\nCOM2 none\nCOM3 none\nCOM4 none\n"
                      "LPT1 none\nLPT2 none\n");
    session.writeFile("ZT_KORI.ini", "QQ0XYZ\r\n1\r\n30\r\n5030\r\n" +
                                         (fifthLine.empty() ? "" : fifthLine + "\r\n"));
    session.writeFile("Texts.lst", "F1:  CQ $\r\nF2:  #\r\nF3:  " + std::string(kLongCq) +
                                       "\r\nF4:  $\r\nF5:\r\nF6:\r\nF7:\r\nF8:  QSO B4\r\nF9:\r\n"
                                       "F10:\r\nIns:  @ 5NN\r\n + :  TU\r\n - :\r\n \\ :\r\n");
    session.start();
    ASSERT_TRUE(session.answerStartUpToMainScreen()) << session.screenText();
  }

  std::vector<TraceLine> trace() { return parseTrace(session.readFile(kTrace)); }
  std::size_t downs() { return keyDowns(trace()); }
  void waitForDowns(std::size_t count) {
    traceWhen(session, kTrace, [count](const auto& lines) { return keyDowns(lines) >= count; });
  }
  // The texts of the transmissions once `count` of them have ended.
  std::vector<std::string> sendsWhen(std::size_t count) {
    return transmissions(traceWhen(session, kTrace,
                                   [count](const auto& lines) {
                                     return transmissions(lines, kUnitMicros).size() >= count;
                                   }),
                         kUnitMicros);
  }
  std::size_t sendsSoFar() { return transmissions(trace(), kUnitMicros).size(); }

  // Enter, and what the transmission it started keyed.
  std::string keyedForEnter() {
    const std::size_t before = sendsSoFar();
    session.sendKey(NamedKey::kEnter);
    std::vector<std::string> sends = sendsWhen(before + 1);
    return sends.size() > before ? sends.back() : std::string();
  }

  bool waitForField(int column, const std::string& text) {
    std::string padded = text;
    padded.resize(column == kCallColumn ? 12 : 4, ' ');
    return session.waitForTextAt(kEntryRow, column, padded);
  }
  bool waitForLogged(const std::string& call) {
    return session.waitFor([&] { return session.readFile(kLog).find(call) != std::string::npos; });
  }
  std::string loggedLine(const std::string& call) {
    for (const std::string& line : crLfLines(session.readFile(kLog)))
      if (line.find(call) != std::string::npos) return line;
    return {};
  }

  void TearDown() override {
    if (session.pid() > 0 && !session.waitExit(0).ended) quitFromMainScreen(session);
  }

  TerminalSession session;
};

TEST_F(QsoFlowEndToEnd, TheNumberTypedWhileTheExchangeGoesOutLandsInTheNumberField) {
  startWith("");
  session.sendText("ok2ab");
  ASSERT_TRUE(waitForField(kCallColumn, "OK2AB")) << session.screenText();
  const std::size_t before = downs();
  session.sendKey(NamedKey::kIns);
  // O K 2 A B are 17 elements: the next one is the exchange's.
  waitForDowns(before + 18);
  session.sendText("12");
  std::vector<std::string> sends = sendsWhen(1);
  ASSERT_FALSE(sends.empty()) << session.readFile(kTrace);
  EXPECT_EQ(sends.back(), "OK2AB 5NN");
  EXPECT_TRUE(waitForField(kNumberColumn, "12")) << session.screenText();
  EXPECT_TRUE(waitForField(kCallColumn, "OK2AB")) << session.screenText();
}

TEST_F(QsoFlowEndToEnd, EnterDuringTheCqInRunModeThanksAndLogsAfterIt) {
  startWith("1");
  session.sendText("ok2ab 599");
  ASSERT_TRUE(waitForField(kNumberColumn, "599")) << session.screenText();
  const std::size_t before = downs();
  session.sendKey(NamedKey::kF3);
  waitForDowns(before + 4);
  session.sendKey(NamedKey::kEnter);
  std::vector<std::string> sends = sendsWhen(2);
  ASSERT_EQ(sends.size(), 2u) << session.readFile(kTrace);
  EXPECT_EQ(sends[0], kLongCq);
  EXPECT_EQ(sends[1], "TU");
  EXPECT_TRUE(waitForLogged("OK2AB")) << session.readFile(kLog);
  EXPECT_TRUE(waitForField(kCallColumn, "")) << session.screenText();
}

TEST_F(QsoFlowEndToEnd, SearchAndPounceSendsTheOwnCallThenTheExchangeAndLogs) {
  startWith("2");
  EXPECT_EQ(session.textAt(5, 31, 16), "S&P: Enter sends") << session.screenText();
  EXPECT_EQ(keyedForEnter(), "QQ0XYZ");
  session.sendText("ok2ab");
  ASSERT_TRUE(waitForField(kCallColumn, "OK2AB")) << session.screenText();
  EXPECT_EQ(keyedForEnter(), "QQ0XYZ");
  session.sendText("599");  // into the number field, where Enter went
  ASSERT_TRUE(waitForField(kNumberColumn, "599")) << session.screenText();
  EXPECT_EQ(keyedForEnter(), "5NNTT1");
  EXPECT_TRUE(waitForLogged("OK2AB")) << session.readFile(kLog);
}

TEST_F(QsoFlowEndToEnd, ADupeGetsQsoBeforeAndASecondEnterWorksIt) {
  waitForRoomInTheTour(std::chrono::seconds(40));
  startWith("1");
  session.sendText("ok2ab 599");
  ASSERT_TRUE(waitForField(kNumberColumn, "599")) << session.screenText();
  EXPECT_EQ(keyedForEnter(), "TU");
  ASSERT_TRUE(waitForLogged("OK2AB")) << session.readFile(kLog);
  ASSERT_TRUE(waitForField(kCallColumn, "")) << session.screenText();

  session.sendText("ok2ab");
  ASSERT_TRUE(session.waitForTextAt(kEntryRow, 44, " DUPE")) << session.screenText();
  EXPECT_EQ(keyedForEnter(), "QSO B4");
  EXPECT_TRUE(waitForField(kCallColumn, "OK2AB")) << session.screenText();
  EXPECT_EQ(session.cursorColumn(), kCallColumn + 5) << "still in the call field";
  EXPECT_EQ(keyedForEnter(), "OK2AB 5NN");
}

TEST_F(QsoFlowEndToEnd, CommaAndPlusDuringASendFollowIt) {
  startWith("");
  session.sendText("ok2ab");
  ASSERT_TRUE(waitForField(kCallColumn, "OK2AB")) << session.screenText();
  std::size_t before = downs();
  session.sendKey(NamedKey::kF3);
  waitForDowns(before + 4);
  session.send(",");
  std::vector<std::string> sends = sendsWhen(2);
  ASSERT_EQ(sends.size(), 2u) << session.readFile(kTrace);
  EXPECT_EQ(sends[1], "OK2AB?");

  session.sendText(" 599");
  ASSERT_TRUE(waitForField(kNumberColumn, "599")) << session.screenText();
  before = downs();
  session.sendKey(NamedKey::kF3);
  waitForDowns(before + 4);
  session.send("+");
  sends = sendsWhen(4);
  ASSERT_EQ(sends.size(), 4u) << session.readFile(kTrace);
  EXPECT_EQ(sends[3], "TU");
  EXPECT_TRUE(waitForLogged("OK2AB")) << session.readFile(kLog);
}

TEST_F(QsoFlowEndToEnd, AltXDuringASendStopsItAndAsksToQuit) {
  startWith("");
  const std::size_t before = downs();
  session.sendKey(NamedKey::kF3);
  waitForDowns(before + 10);
  session.sendAlt('x');
  ASSERT_TRUE(session.waitForText("Do you really want to quit?")) << session.screenText();
  std::vector<TraceLine> lines = trace();
  ASSERT_EQ(lines.back().state, "IDLE") << session.readFile(kTrace);
  const std::string keyed = transmissions(lines, kUnitMicros).back();
  EXPECT_LT(keyed.size(), std::string(kLongCq).size()) << keyed;
  EXPECT_EQ(std::string(kLongCq).substr(0, keyed.size()), keyed) << "a character was cut short";
  session.send("y");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

TEST_F(QsoFlowEndToEnd, CutNumbersAreLoggedAsDigits) {
  startWith("");
  session.sendText("ok2ab tt5");
  ASSERT_TRUE(waitForField(kNumberColumn, "TT5")) << session.screenText();
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(waitForLogged("OK2AB")) << session.readFile(kLog);
  const std::string line = loggedLine("OK2AB");
  // The call, the report and number sent, the report and number received.
  EXPECT_NE(line.find("OK2AB          599 001   599 005 "), std::string::npos) << line;
}

TEST_F(QsoFlowEndToEnd, CtrlFInTheLogEditorFindsTheLatestCallThenTheOneBefore) {
  startWith("");
  char call[8];
  for (int n = 1; n <= 30; ++n) {
    std::snprintf(call, sizeof call, "QQ3A%02d", n);
    typeQso(session, call, "5");
  }
  ASSERT_TRUE(waitForLogged("QQ3A30")) << session.readFile(kLog);
  ASSERT_TRUE(waitForField(kCallColumn, "")) << session.screenText();
  session.sendAlt('e');
  ASSERT_TRUE(session.waitForText("LOG EDITION:")) << session.screenText();

  const struct {
    std::string keys;  // after Ctrl+F
    const char* call;
  } searches[] = {{"3a1?\r", "QQ3A19"},
                  {"\r", "QQ3A18"},
                  {"\x7f\x7f"
                   "25\r",
                   "QQ3A25"}};
  for (const auto& search : searches) {
    session.sendCtrl('f');
    ASSERT_TRUE(session.waitForText("Find call (? any):")) << session.screenText();
    session.send(search.keys);
    ASSERT_TRUE(session.waitFor([&] {
      return session.screenText().find("Find call") == std::string::npos &&
             session.textAt(session.cursorRow(), kCallColumn, 6) == search.call;
    })) << search.call
        << "\n"
        << session.screenText();
    EXPECT_EQ(session.cursorColumn(), kCallColumn) << search.call;
  }
  session.sendKey(NamedKey::kEsc);
  EXPECT_TRUE(session.waitFor([&] {
    return session.screenText().find("LOG EDITION") == std::string::npos;
  })) << session.screenText();
}

}  // namespace
}  // namespace kori::testing
