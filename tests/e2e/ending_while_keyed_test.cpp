// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori keying the trace key line: however it is ended while the
// transmitter is keyed (a message, the automatic CQ, the keyboard sender
// holding PTT), the last line change in the trace is IDLE.
#include <gtest/gtest.h>

#include <csignal>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"
#include "platform/linux/key_lines/trace_format.h"

namespace kori::testing {
namespace {

using NamedKey = TerminalSession::NamedKey;

std::vector<platform::TraceRecord> readTrace(const TerminalSession& session) {
  std::vector<platform::TraceRecord> records;
  std::istringstream lines(session.readFile("keying.trace"));
  for (std::string line; std::getline(lines, line);) {
    std::optional<platform::TraceRecord> record = platform::parseTraceLine(line);
    EXPECT_TRUE(record.has_value()) << "not a trace line: " << line;
    if (record) records.push_back(*record);
  }
  return records;
}

// The screen may stay still while a message is keyed, so the trace is looked
// at every few milliseconds rather than on output.
bool waitForKeyDown(TerminalSession& session) {
  for (int waited = 0; waited < TerminalSession::kDefaultTimeoutMs; waited += 5) {
    if (session.readFile("keying.trace").find(" KEY ") != std::string::npos) return true;
    session.pump(5);
  }
  return false;
}

struct EndWhileKeyed {
  const char* name;
  std::function<void(TerminalSession&)> startKeying;
  std::function<void(TerminalSession&)> end;
  int killedBy;
};

void sendF1(TerminalSession& session) { session.sendKey(NamedKey::kF1); }
void autoCq(TerminalSession& session) { session.sendKey(NamedKey::kF10); }
void keyboardSender(TerminalSession& session) {
  session.sendAlt('k');
  session.sendText("TEST TEST TEST");
}

const EndWhileKeyed kCases[] = {
    {"MessageEndedBySigterm", sendF1, [](TerminalSession& s) { s.signal(SIGTERM); }, SIGTERM},
    {"AutoCqEndedByHangUp", autoCq, [](TerminalSession& s) { s.hangUp(); }, SIGHUP},
    {"KeyboardSenderEndedBySigterm", keyboardSender, [](TerminalSession& s) { s.signal(SIGTERM); },
     SIGTERM},
    {"MessageEndedByACrash", sendF1, [](TerminalSession& s) { s.signal(SIGSEGV); }, SIGSEGV},
};

class KeyedWhenEnded : public ::testing::TestWithParam<EndWhileKeyed> {};

TEST_P(KeyedWhenEnded, LeavesTheKeyLineIdle) {
  TerminalSession session;
  session.writeFile("Ports.lst",
                    "COM1 trace:keying.trace\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\n"
                    "LPT2 none\n");
  session.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
  session.writeFile("Texts.lst", shippedFile("Texts.lst"));
  session.writeFile("ZT_KORI.ini", "QQ9XYZ\r\n1\r\n60\r\n5030\r\n");  // COM1, 60 ms dots
  session.start();
  ASSERT_TRUE(session.waitForText("KORI_TEST")) << session.screenText();
  ASSERT_TRUE(session.pressEnterUntil("Alt+H for HELP")) << session.screenText();
  ASSERT_TRUE(session.fileExists("keying.trace")) << "COM1 was not chosen";

  GetParam().startKeying(session);
  ASSERT_TRUE(waitForKeyDown(session)) << session.screenText();
  GetParam().end(session);
  ExitStatus status = session.waitExit();
  EXPECT_TRUE(status.killedBy(GetParam().killedBy)) << status.describe();

  std::vector<platform::TraceRecord> trace = readTrace(session);
  ASSERT_GE(trace.size(), 3u);
  EXPECT_EQ(trace.front().state, "IDLE");
  EXPECT_EQ(trace.back().state, "IDLE") << session.readFile("keying.trace");
  for (std::size_t i = 1; i < trace.size(); ++i)
    EXPECT_GE(trace[i].micros, trace[i - 1].micros) << "line " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(Ends, KeyedWhenEnded, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kori::testing
