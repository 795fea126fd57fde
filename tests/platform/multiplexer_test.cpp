// SPDX-License-Identifier: GPL-3.0-or-later
// Asking the multiplexer around the terminal: tmux's escape-time through a
// command with a time limit (a stand-in tmux on PATH here), screen by STY.
#include "platform/linux/process/multiplexer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace kori::platform {
namespace {

// Sets an environment variable for the scope of a test, then puts it back.
class ScopedVariable {
 public:
  ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      ::setenv(name, value->c_str(), 1);
    } else {
      ::unsetenv(name);
    }
  }
  ~ScopedVariable() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

class MultiplexerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zt-kori-multiplexer-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // A stand-in tmux that runs `body` and records its process id.
  void writeTmux(const std::string& body) const {
    std::string path = folder_ + "/tmux";
    std::ofstream(path) << "#!/bin/sh\necho $$ > " << pidFile() << "\n" << body << "\n";
    ::chmod(path.c_str(), 0755);
  }
  std::string pidFile() const { return folder_ + "/pid"; }
  pid_t recordedPid() const {
    std::ifstream in(pidFile());
    pid_t pid = -1;
    in >> pid;
    return pid;
  }

  std::string folder_;
};

TEST_F(MultiplexerTest, TakesTheAnswerOfACommandThatEndsInTime) {
  const struct {
    const char* name;
    const char* body;
    bool answered;
    int value;
  } cases[] = {
      {"tmux's default", "echo 500", true, 500},
      {"set short", "echo 10", true, 10},
      {"a failed command", "echo 500; exit 1", false, -1},
      {"an answer that is no number", "echo 'no server running'", true, -1},
      {"no answer in time", "exec sleep 5", false, -1},
      {"an answer but no end in time", "echo 500; exec sleep 5", false, -1},
  };
  for (const auto& c : cases) {
    writeTmux(c.body);
    std::string output;
    bool answered = runWithTimeLimit({folder_ + "/tmux"}, kMultiplexerQueryMicros, output);
    EXPECT_EQ(answered, c.answered) << c.name;
    EXPECT_EQ(answered ? parseOptionValue(output) : -1, c.value) << c.name;
    // The command never outlives the question: it was ended and reaped.
    pid_t pid = recordedPid();
    ASSERT_GT(pid, 0) << c.name;
    EXPECT_EQ(::kill(pid, 0), -1) << c.name;
    EXPECT_EQ(errno, ESRCH) << c.name;
  }
}

TEST_F(MultiplexerTest, ACommandThatCannotRunIsNoAnswer) {
  std::string output;
  EXPECT_FALSE(runWithTimeLimit({folder_ + "/absent"}, kMultiplexerQueryMicros, output));
}

TEST(MultiplexerOptionValue, IsDigitsAndALineEnd) {
  const struct {
    const char* output;
    int value;
  } cases[] = {
      {"500\n", 500},  {"10", 10},   {"0\n", 0},           {"", -1}, {"\n", -1}, {"5 0\n", -1},
      {"500\n\n", -1}, {"-1\n", -1}, {"1234567890\n", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(parseOptionValue(c.output), c.value) << c.output;
}

TEST_F(MultiplexerTest, FindsTmuxByTmuxAndScreenBySty) {
  writeTmux("[ \"$*\" = 'show-options -sv escape-time' ] && echo 500");
  ScopedVariable path("PATH", folder_ + ":/usr/bin:/bin");
  const struct {
    const char* name;
    std::optional<std::string> tmux, sty;
    int escapeTime;
    bool screen;
  } cases[] = {
      {"tmux", "/tmp/tmux-1000/default,1,0", std::nullopt, 500, false},
      {"screen", std::nullopt, "1234.pts-0.host", -1, true},
      {"screen in tmux", "/tmp/tmux-1000/default,1,0", "1234.pts-0.host", 500, true},
      {"neither", std::nullopt, std::nullopt, -1, false},
      {"empty values", "", "", -1, false},
  };
  for (const auto& c : cases) {
    ScopedVariable tmux("TMUX", c.tmux);
    ScopedVariable sty("STY", c.sty);
    Multiplexer found = findMultiplexer();
    EXPECT_EQ(found.tmuxEscapeTimeMillis, c.escapeTime) << c.name;
    EXPECT_EQ(found.screen, c.screen) << c.name;
  }
}

}  // namespace
}  // namespace kori::platform
