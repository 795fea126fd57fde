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

}  // namespace
}  // namespace kori::testing
