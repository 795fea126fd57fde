// SPDX-License-Identifier: GPL-3.0-or-later
// A second real terminal: zt-kori inside tmux on a private server, driven
// with send-keys and read back with capture-pane.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "e2e/logging_session.h"
#include "e2e/terminal_session.h"

namespace kori::testing {
namespace {

std::string quoted(const std::string& text) {
  std::string out = "'";
  for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// tmux on a private socket in the test's own folder, so no one else's server
// is ever touched; the server is ended through that socket. Its settings come
// from `config` (none: tmux's defaults, escape-time 500 ms among them).
class TmuxServer {
 public:
  explicit TmuxServer(std::string socketPath, std::string config = "/dev/null")
      : socket_(std::move(socketPath)), config_(std::move(config)) {}
  ~TmuxServer() { run("kill-server"); }

  std::string run(const std::string& arguments) const {
    std::string command =
        "tmux -S " + quoted(socket_) + " -f " + quoted(config_) + " " + arguments + " 2>/dev/null";
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
      char buffer[4096];
      for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, n);
      ::pclose(pipe);
    }
    return output;
  }

  bool waitForPaneText(const std::string& text, int timeoutMs) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
      if (run("capture-pane -p -t smoke").find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
  }

 private:
  std::string socket_;
  std::string config_;
};

bool waitForFile(const std::string& path, int timeoutMs) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < deadline) {
    std::ifstream file(path);
    std::string content{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!content.empty() && content.back() == '\n') return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

// zt-kori in the pane of a new session; tmux does not always report a dead
// pane's status, so a wrapper writes it to exit-code.
void startInTmux(const TerminalSession& folder, const TmuxServer& tmux) {
  folder.writeFile("run.sh", "cd " + quoted(folder.workDir()) + " || exit 1\n" + "LANG=C.UTF-8 " +
                                 quoted(ZT_KORI_BINARY) + "\n" + "echo $? > exit-code\n");
  tmux.run("new-session -d -s smoke -x 80 -y 25 " +
           quoted("sh " + quoted(folder.workDir() + "/run.sh")));
}

TEST(TmuxSmoke, ShowsTheBannerAndEndsWithAltX) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  // The session only provides the working folder with its Ports.lst.
  TerminalSession folder;
  std::string exitFile = folder.workDir() + "/exit-code";
  // Set as the notice of the next test asks: no notice then.
  folder.writeFile("tmux.conf", "set -s escape-time 10\n");
  TmuxServer tmux(folder.workDir() + "/tmux.socket", folder.workDir() + "/tmux.conf");
  startInTmux(folder, tmux);
  ASSERT_TRUE(tmux.waitForPaneText("KORI_TEST", 10000)) << tmux.run("capture-pane -p -t smoke");
  std::string pane = tmux.run("capture-pane -p -t smoke");
  EXPECT_NE(pane.find("\"ZT-Veldra\""), std::string::npos) << pane;
  EXPECT_NE(pane.find("by QQ0XYZ"), std::string::npos) << pane;
  // Ctrl+C reaches the program as a character, then Alt+X ends it.
  tmux.run("send-keys -t smoke C-c");
  tmux.run("send-keys -t smoke M-x");
  ASSERT_TRUE(waitForFile(exitFile, 10000)) << tmux.run("capture-pane -p -t smoke");
  EXPECT_EQ(folder.readFile("exit-code"), "0\n");
}

// With tmux's default escape-time, Esc and the next key arrive joined: the
// first screen says which setting separates them, and a key goes on to the
// start.
TEST(TmuxSmoke, TheDefaultEscapeTimeIsToldBeforeTheStart) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalSession folder;
  std::string exitFile = folder.workDir() + "/exit-code";
  TmuxServer tmux(folder.workDir() + "/tmux.socket");
  startInTmux(folder, tmux);
  ASSERT_TRUE(tmux.waitForPaneText("set -s escape-time 10", 10000))
      << tmux.run("capture-pane -p -t smoke");
  std::string pane = tmux.run("capture-pane -p -t smoke");
  EXPECT_NE(pane.find("500 ms"), std::string::npos) << pane;
  EXPECT_EQ(pane.find("KORI_TEST"), std::string::npos) << "the notice comes first: " << pane;
  tmux.run("send-keys -t smoke Enter");
  ASSERT_TRUE(tmux.waitForPaneText("KORI_TEST", 10000)) << tmux.run("capture-pane -p -t smoke");
  tmux.run("send-keys -t smoke M-x");
  ASSERT_TRUE(waitForFile(exitFile, 10000)) << tmux.run("capture-pane -p -t smoke");
  EXPECT_EQ(folder.readFile("exit-code"), "0\n");
}

// Through tmux as an operator has it: a client attached on a terminal, tmux's
// default escape-time, no status line (the pane is the whole 80 x 25). Esc
// then K typed 60 ms apart reach the program joined, as Alt+K: the keyboard
// sender asks for Enter, and the letters typed next are never keyed.
TEST(TmuxSmoke, EscThenKTypedApartNeverOpensTheSenderOnTheLettersAfter) {
  if (std::system("tmux -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  TerminalSession folder;
  folder.writeFile("Ports.lst",
                   "COM1 trace:keying.trace\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\n"
                   "LPT2 none\n");
  folder.writeFile("DXCC.lst", shippedFile("DXCC.lst"));
  folder.writeFile("Texts.lst", shippedFile("Texts.lst"));
  folder.writeFile("ZT_KORI.ini", "QQ9XYZ\r\n1\r\n60\r\n5030\r\n");
  folder.writeFile("tmux.conf", "set -g status off\n");
  std::string socket = folder.workDir() + "/tmux.socket";
  TmuxServer tmux(socket, folder.workDir() + "/tmux.conf");
  startInTmux(folder, tmux);

  TerminalSession::Options options;
  options.workDir = folder.workDir();
  options.writePortsList = false;
  options.childMain = [socket] {
    ::execlp("tmux", "tmux", "-S", socket.c_str(), "attach", "-t", "smoke",
             static_cast<char*>(nullptr));
    return 127;
  };
  TerminalSession client(options);
  client.start();
  ASSERT_TRUE(client.waitForText("set -s escape-time 10")) << client.screenText();
  client.sendKey(TerminalSession::NamedKey::kEnter);
  StartUpAnswers answers;
  answers.logMissing = true;
  ASSERT_NO_FATAL_FAILURE(answerStartUp(client, answers));
  client.settle();

  client.send("\033");
  std::this_thread::sleep_for(std::chrono::milliseconds(60));
  client.send("k");
  ASSERT_TRUE(client.waitForTextAt(1, 3, "Enter for SENDER")) << client.screenText();
  client.send("D");
  ASSERT_TRUE(client.waitForTextAt(1, 3, "CW FUNCs SENDER")) << client.screenText();
  client.send("L1ABC");
  client.settle(200);
  EXPECT_EQ(client.screenText().find("KEYBOARD SENDER"), std::string::npos) << client.screenText();
  EXPECT_EQ(folder.readFile("keying.trace").find("KEY"), std::string::npos)
      << folder.readFile("keying.trace");

  client.sendAlt('x');
  ASSERT_TRUE(client.waitForText("Do you really want to quit?")) << client.screenText();
  client.sendText("y");
  ASSERT_TRUE(waitForFile(folder.workDir() + "/exit-code", 10000)) << client.screenText();
  EXPECT_EQ(folder.readFile("exit-code"), "0\n");
  client.waitExit();
}

}  // namespace
}  // namespace kori::testing
