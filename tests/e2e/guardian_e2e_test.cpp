// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori's program proper killed with SIGKILL while it keys, which
// no handler of its own can catch: its guardian puts the line idle or stops
// the keyer, and gives the terminal back (keyboard modes, alternate screen,
// tty settings) within 50 ms, then ends as the program did.
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "e2e/daemon_keying.h"
#include "e2e/terminal_session.h"
#include "platform/linux/key_lines/trace_format.h"
#include "support/daemon_process.h"
#include "support/fake_winkeyer.h"

namespace kori::testing {
namespace {

using Clock = std::chrono::steady_clock;
using NamedKey = TerminalSession::NamedKey;

constexpr auto kPutBackWithin = std::chrono::milliseconds(50);
constexpr int kDotMs = 60;
constexpr char kLongMessage[] = "CQ CQ CQ CQ CQ CQ CQ CQ TEST";

std::string portsList(const std::string& com1, const std::string& lpt1 = "none") {
  return "COM1 " + com1 + "\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 " + lpt1 + "\nLPT2 none\n";
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream input(text);
  for (std::string line; std::getline(input, line);) lines.push_back(line);
  return lines;
}

// The last line that starts with the prefix, or "".
std::string lastWith(const std::vector<std::string>& lines, const std::string& prefix) {
  for (auto line = lines.rbegin(); line != lines.rend(); ++line)
    if (line->rfind(prefix, 0) == 0) return *line;
  return {};
}

class GuardianEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zt-kori-guardian-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    folder = pattern;
    options.workDir = folder;
    options.writePortsList = false;
  }
  void TearDown() override {
    session.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  }

  void write(const std::string& name, const std::string& content) const {
    std::ofstream(folder + "/" + name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const {
    std::ifstream input(folder + "/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
  }

  // Own call QQ3ABC on the port choice, 60 ms dots; F2 a long message.
  void writeFolder(const std::string& ports, int choice) const {
    write("Ports.lst", ports);
    write("ZT_KORI.ini",
          "QQ3ABC\r\n" + std::to_string(choice) + "\r\n" + std::to_string(kDotMs) + "\r\n5030\r\n");
    write("Texts.lst", std::string("F1:  TEST $\r\nF2:  ") + kLongMessage +
                           "\r\nF3:\r\nF4:\r\nF5:\r\nF6:\r\nF7:\r\nF8:\r\nF9:\r\n"
                           "F10:\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
  }

  // To the main screen, with the keyboard enhancement pushed as a terminal
  // that speaks it answers the query (libvterm does not), so there is a
  // keyboard mode of every kind to put back.
  void startToMainScreen() {
    options.enhancementAnswer = "\033[?0u";
    session = std::make_unique<TerminalSession>(options);
    session->start();
    ASSERT_TRUE(session->waitForText("KORI_TEST")) << session->screenText();
    ASSERT_TRUE(
        session->waitFor([&] { return session->output().find("\033[>1u") != std::string::npos; }));
    ASSERT_TRUE(session->answerStartUpToMainScreen()) << session->screenText();
    session->settle();
  }

  // Polls the condition every millisecond, the terminal kept read; whether
  // it held within the time.
  bool until(const std::function<bool()>& condition,
             std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    auto deadline = Clock::now() + timeout;
    while (!condition()) {
      if (Clock::now() >= deadline) return false;
      session->pump(1);
    }
    return true;
  }

  // SIGKILL to the program proper; from then on the clock runs.
  void killProgram() {
    pid_t program = session->programPid();
    ASSERT_NE(program, session->pid()) << "no guardian";
    session->markOutput();
    killedAt = Clock::now();
    ::kill(program, SIGKILL);
  }

  bool withinBound() const { return Clock::now() - killedAt <= kPutBackWithin; }

  // The terminal as it was before the start, each mode the program switched
  // on switched off before the alternate screen is left; the guardian ended
  // by the program's signal.
  void expectTerminalGivenBack() {
    ASSERT_TRUE(until([&] {
      return session->outputSinceMark().find("\033[?1049l") != std::string::npos;
    })) << "the alternate screen was not left";
    EXPECT_TRUE(withinBound()) << "the terminal came back late";
    std::string ending = session->outputSinceMark();
    std::size_t leave = ending.find("\033[?1049l");
    std::size_t pop = ending.find("\033[<u");
    std::size_t reset = ending.find("\033[>4m");
    EXPECT_LT(pop, leave) << "kitty's keyboard flags were not popped";
    EXPECT_LT(reset, leave) << "modifyOtherKeys was not reset";
    ExitStatus status = session->waitExit();
    EXPECT_TRUE(status.killedBy(SIGKILL)) << status.describe();
    EXPECT_TRUE(session->terminalModesAsStarted());
    EXPECT_FALSE(session->alternateScreen());
    EXPECT_TRUE(session->cursorVisible());
  }

  std::string folder;
  TerminalSession::Options options;
  std::unique_ptr<TerminalSession> session;
  Clock::time_point killedAt;
};

TEST_F(GuardianEndToEnd, AParallelPortKeyedDownGoesIdle) {
  write("fake-lpt", "");
  const std::string fakePath = folder + "/fake-lpt";
  writeFolder(portsList("none", fakePath), 5);
  options.environment = {std::string("LD_PRELOAD=") + ZT_FAKE_DEVICE_LIBRARY,
                         "ASAN_OPTIONS=verify_asan_link_order=0",
                         "ZT_FAKE_DEVICE_PATH=" + fakePath,
                         "ZT_FAKE_DEVICE_KIND=parallel",
                         "ZT_FAKE_DEVICE_RDEV=188:99",
                         "ZT_FAKE_DEVICE_ADOPT=1",
                         "ZT_FAKE_DEVICE_LOG=" + folder + "/calls.log"};
  startToMainScreen();
  auto calls = [&] { return linesOf(read("calls.log")); };
  ASSERT_EQ(lastWith(calls(), "PPWCONTROL"), "PPWCONTROL 08") << session->screenText();

  session->sendKey(NamedKey::kF2);
  ASSERT_TRUE(until([&] {
    std::vector<std::string> now = calls();
    return !now.empty() && now.back() == "PPWCONTROL 05";
  })) << read("calls.log");
  killProgram();
  ASSERT_TRUE(until([&] {
    std::vector<std::string> now = calls();
    return lastWith(now, "adopted") == "adopted" && now.back() == "PPWCONTROL 08";
  })) << read("calls.log");
  EXPECT_TRUE(withinBound());
  expectTerminalGivenBack();
}

TEST_F(GuardianEndToEnd, ATraceKeyLineGetsItsIdleLine) {
  writeFolder(portsList("trace:keying.trace"), 1);
  startToMainScreen();
  auto trace = [&] {
    std::vector<platform::TraceRecord> records;
    for (const std::string& line : linesOf(read("keying.trace"))) {
      std::optional<platform::TraceRecord> record = platform::parseTraceLine(line);
      EXPECT_TRUE(record.has_value()) << "not a trace line: " << line;
      if (record) records.push_back(*record);
    }
    return records;
  };
  session->sendKey(NamedKey::kF2);
  ASSERT_TRUE(until([&] {
    std::vector<platform::TraceRecord> now = trace();
    return !now.empty() && now.back().state == "KEY";
  }));
  std::size_t keyedLines = trace().size();
  killProgram();
  ASSERT_TRUE(until([&] {
    std::vector<platform::TraceRecord> now = trace();
    return now.size() > keyedLines && now.back().state == "IDLE";
  })) << read("keying.trace");
  EXPECT_TRUE(withinBound());
  expectTerminalGivenBack();
  std::vector<platform::TraceRecord> records = trace();
  EXPECT_EQ(records.back().value, 0x00);
  for (std::size_t i = 1; i < records.size(); ++i)
    EXPECT_GE(records[i].micros, records[i - 1].micros) << "line " << i + 1;
  EXPECT_NE(records[records.size() - 2].state, "IDLE") << "one line per change";
}

TEST_F(GuardianEndToEnd, AWinkeyerMessageIsClearedAndTheChipClosed) {
  using Kind = FakeWinkeyer::EventKind;
  FakeWinkeyer chip;
  writeFolder(portsList("winkeyer:" + chip.deviceName()), 1);
  startToMainScreen();
  ASSERT_TRUE(until([&] { return chip.isOpen(); }));
  session->sendKey(NamedKey::kF2);
  ASSERT_TRUE(until([&] { return chip.keyed().size() >= 2; })) << chip.keyedText();
  killProgram();
  ASSERT_TRUE(until([&] { return chip.count(Kind::Cleared) > 0; })) << chip.keyedText();
  for (const FakeWinkeyer::Event& event : chip.events())
    if (event.kind == Kind::Cleared) {
      EXPECT_LE(event.at - killedAt, kPutBackWithin);
    }
  ASSERT_TRUE(until([&] { return !chip.isOpen(); }));
  EXPECT_FALSE(chip.keyDown());
  EXPECT_FALSE(chip.pttOn());
  EXPECT_LT(chip.keyedText().size(), std::string(kLongMessage).size()) << chip.keyedText();
  expectTerminalGivenBack();
  EXPECT_TRUE(chip.violations().empty()) << chip.violations().front();
}

TEST_F(GuardianEndToEnd, CwdaemonIsToldToAbortAndReleasePtt) {
  int port = freeLoopbackPort(SOCK_DGRAM);
  std::string logPath = folder + "/cwdaemon.log";
  DaemonProcess daemon;
  ASSERT_TRUE(startCwdaemon(daemon, port, logPath));
  writeFolder(portsList("cwdaemon:127.0.0.1:" + std::to_string(port)), 1);
  startToMainScreen();
  session->sendKey(NamedKey::kF2);
  ASSERT_TRUE(until([&] { return cwdaemonKeyDowns(daemon.log()) >= 10; })) << daemon.log();
  auto aborts = [&] {
    int count = 0;
    for (const CwdaemonRequest& request : cwdaemonRequests(daemon.log()))
      count += request.kind == CwdaemonRequest::Kind::Abort;
    return count;
  };
  int abortsBefore = aborts();
  killProgram();
  ASSERT_TRUE(until([&] { return aborts() > abortsBefore; })) << daemon.log();
  EXPECT_TRUE(withinBound());
  expectTerminalGivenBack();
  // PTT off follows the abort in a datagram of its own.
  EXPECT_TRUE(until([&] {
    std::vector<CwdaemonRequest> requests = cwdaemonRequests(daemon.log());
    return !requests.empty() && requests.back().kind == CwdaemonRequest::Kind::Other &&
           requests.back().value == "0";
  })) << "no PTT off (<ESC>a0) after the abort: "
      << daemon.log();
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  int keyDowns = cwdaemonKeyDowns(daemon.log());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(cwdaemonKeyDowns(daemon.log()), keyDowns) << "cwdaemon keys on";
}

TEST_F(GuardianEndToEnd, RigctldIsToldToStopOnAConnectionOfTheGuardiansOwn) {
  int port = freeLoopbackPort(SOCK_STREAM);
  DaemonProcess daemon;
  ASSERT_TRUE(startRigctld(daemon, port, folder + "/rigctld.log"));
  writeFolder(portsList("rigctld:127.0.0.1:" + std::to_string(port)), 1);
  startToMainScreen();
  auto count = [&](const std::string& text) {
    std::string log = daemon.log();
    int found = 0;
    for (std::size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
      ++found;
    return found;
  };
  session->sendKey(NamedKey::kF2);
  ASSERT_TRUE(until([&] { return count("cmd=send_morse") > 0; })) << daemon.log();
  int stopsBefore = count("cmd=stop_morse");
  killProgram();
  ASSERT_TRUE(until([&] { return count("cmd=stop_morse") > stopsBefore; })) << daemon.log();
  EXPECT_TRUE(withinBound());
  expectTerminalGivenBack();
}

// The guardian passes an end on to the program, which ends in its own
// orderly way, and a dead guardian takes the program with it.
TEST_F(GuardianEndToEnd, SigtermToTheGuardianEndsTheProgramInItsOwnWay) {
  writeFolder(portsList("trace:keying.trace"), 1);
  startToMainScreen();
  session->sendKey(NamedKey::kF2);
  ASSERT_TRUE(until([&] { return read("keying.trace").find(" KEY ") != std::string::npos; }));
  session->signalGuardian(SIGTERM);
  ExitStatus status = session->waitExit();
  EXPECT_TRUE(status.killedBy(SIGTERM)) << status.describe();
  std::vector<std::string> lines = linesOf(read("keying.trace"));
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find(" IDLE "), std::string::npos) << lines.back();
  EXPECT_TRUE(session->terminalModesAsStarted());
}

TEST_F(GuardianEndToEnd, TheProgramDoesNotOutliveItsGuardian) {
  writeFolder(portsList("none"), 1);
  startToMainScreen();
  pid_t program = session->programPid();
  ASSERT_NE(program, session->pid());
  session->signalGuardian(SIGKILL);
  EXPECT_TRUE(session->waitExit().killedBy(SIGKILL));
  EXPECT_TRUE(until([&] { return ::kill(program, 0) != 0; }, std::chrono::milliseconds(3000)))
      << "the program proper runs on";
}

}  // namespace
}  // namespace kori::testing
