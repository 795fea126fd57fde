// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the real zt-kori (or a function) on a pseudo-terminal and reads what it
// shows through libvterm, a headless terminal emulator: exact cells, colours,
// cursor and byte counts, and key round trips well under a millisecond.
//
// Typical end-to-end test:
//
//   TerminalSession session;                  // 80 x 25, TERM=xterm-256color
//   session.writeFile("ZT_KORI.ini", "QQ1ABC\r\n1\r\n60\r\n5030\r\n");
//   session.start();
//   ASSERT_TRUE(session.waitForText("KORI_TEST")) << session.screenText();
//   ASSERT_TRUE(session.pressEnterUntil("Alt+H for HELP"));  // through start-up
//   session.sendText("QQ9XYZ 23");
//   session.sendKey(TerminalSession::NamedKey::kEnter);
//   session.sendAlt('x');                     // the quit dialog
//   ASSERT_TRUE(session.waitForText("Do you really want to quit?"));
//   session.sendText("Y");
//   ExitStatus status = session.waitExit();
//   EXPECT_TRUE(status.exitedWith(0)) << status.describe();
//   EXPECT_NE(session.readFile("QQ1ABC.log").find("QQ9XYZ"), std::string::npos);
//
// Bytes sent with send() reach the program exactly as given; sendKey() sends
// what xterm sends for the key in the keypad mode the program has switched on.
// For byte counts, markOutput() and then bytesSinceMark(). To test platform
// code alone, give Options::childMain a function that runs it: the child is a
// fork of the test with the terminal as its standard input and output.
//
// Each session has a fresh working folder (removed afterwards unless kept)
// holding a Ports.lst that maps COM1..COM4, LPT1 and LPT2 to "none", so no
// test ever reaches a real device; write your own Ports.lst (for example with
// a trace key line) before start() to replace it. The child gets TERM and
// LANG and nothing else from the environment (sanitizer options pass through).
// The session ends its child by its own process id (SIGKILL) if the test did
// not wait for it, and never touches any other process.
//
// Rows and columns are 1-based, as on the program's screen. Timeouts are in
// milliseconds; waits return as soon as the condition holds, so generous
// timeouts cost nothing on a fast machine.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct VTerm;
struct VTermScreen;

namespace kori::testing {

// How the child ended.
struct ExitStatus {
  bool ended = false;  // false: still running when the wait gave up
  bool exited = false;
  int code = 0;          // valid when exited
  int signalNumber = 0;  // valid when killed by a signal
  bool exitedWith(int wanted) const { return ended && exited && code == wanted; }
  bool killedBy(int wanted) const { return ended && !exited && signalNumber == wanted; }
  std::string describe() const;
};

// One cell of the emulated terminal.
struct CellView {
  std::string text;  // UTF-8 of the glyph; " " for an empty cell
  char32_t character = U' ';
  int foreground = -1;  // terminal colour index; -1 = the terminal's default
  int background = -1;
  bool bold = false;
  bool reverse = false;
  // The colours in the program's own numbering (0 black, 1 blue, 4 red,
  // 7 light grey, 12 light red, 15 white...): red and blue swapped back,
  // defaults taken as light grey on black, bold with colours 0..7 as bright.
  int pcForeground() const;
  int pcBackground() const;
};

class TerminalSession {
 public:
  struct Options {
    int columns = 80;
    int rows = 25;
    std::string term = "xterm-256color";
    std::string lang = "C.UTF-8";
    std::string binary;                    // empty: the zt-kori of this build
    std::string workDir;                   // empty: a fresh temporary folder
    bool keepWorkDir = false;              // true: leave the folder for inspection
    bool writePortsList = true;            // Ports.lst with every port on "none"
    std::vector<std::string> environment;  // more NAME=value for the child
    // Answered to the keyboard-enhancement query (CSI ? u) as a terminal that
    // speaks it does, before libvterm answers the queries after it; empty:
    // not answered, as libvterm does not.
    std::string enhancementAnswer;
    // When set, the child runs this instead of the binary (it is a fork of
    // the test process); its result is the exit code.
    std::function<int()> childMain;
  };

  // Keys as xterm sends them, in the keypad mode the program has set.
  enum class NamedKey {
    kF1,
    kF2,
    kF3,
    kF4,
    kF5,
    kF6,
    kF7,
    kF8,
    kF9,
    kF10,
    kF11,
    kF12,
    kUp,
    kDown,
    kLeft,
    kRight,
    kHome,
    kEnd,
    kPgUp,
    kPgDn,
    kIns,
    kDel,
    kCtrlHome,
    kCtrlEnd,
    kCtrlPgUp,
    kCtrlPgDn,
    kShiftTab,
    kEnter,
    kKeypadEnter,
    kTab,
    kBackspace,
    kEsc,
  };

  TerminalSession();
  explicit TerminalSession(Options options);
  ~TerminalSession();
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Files of the working folder.
  const std::string& workDir() const { return workDir_; }
  void writeFile(const std::string& name, const std::string& content) const;
  std::string readFile(const std::string& name) const;
  bool fileExists(const std::string& name) const;

  // Starts the child. Throws std::runtime_error when the pty cannot be made.
  void start();
  // The process started: for the binary its guardian.
  pid_t pid() const { return pid_; }
  // The program proper: the guardian's child (waited for, up to a second,
  // while the guardian forks), or the child itself for a childMain or once
  // the program proper has ended.
  pid_t programPid() const;

  // Input.
  void send(std::string_view bytes);
  void sendText(std::string_view text) { send(text); }
  void sendKey(NamedKey key);
  void sendAlt(char letter);   // ESC and the letter in one write
  void sendCtrl(char letter);  // 'a'..'z', '@', '\\': the control character

  // Reads what the child wrote for up to `timeoutMs`, returning at the first
  // output; returns whether anything arrived.
  bool pump(int timeoutMs = 0);
  // Reads output until `condition` holds or the timeout passes.
  bool waitFor(const std::function<bool()>& condition, int timeoutMs = kDefaultTimeoutMs);
  bool waitForText(std::string_view text, int timeoutMs = kDefaultTimeoutMs);
  // Text at a row and column (1-based).
  bool waitForTextAt(int row, int column, std::string_view text, int timeoutMs = kDefaultTimeoutMs);
  // Reads until the child has been quiet for `quietMs`.
  void settle(int quietMs = 50, int timeoutMs = kDefaultTimeoutMs);
  // Presses Enter, letting the screen settle after each press, until `text`
  // shows (at most `presses` times): walks through notices and prompts that
  // Enter accepts, such as the start-up dialogs.
  bool pressEnterUntil(std::string_view text, int presses = 20);
  // Answers the start-up dialogs of a started program in a folder with its
  // settings and no entity list, each with its default, up to the port
  // dialog (the lost-log prompt too unless logFound); false, with the
  // screen as it stands, when one did not show.
  bool answerStartUpToPortDialog(bool logFound = false);
  // And takes the port the settings name, up to the main screen.
  bool answerStartUpToMainScreen(bool logFound = false);

  // The screen.
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  std::string rowText(int row) const;  // UTF-8, every column
  std::string textAt(int row, int column, int length) const;
  std::string screenText() const;  // every row, each ending in '\n'
  CellView cell(int row, int column) const;
  int cursorRow() const;
  int cursorColumn() const;
  bool cursorVisible() const { return cursorVisible_; }
  bool alternateScreen() const { return alternateScreen_; }

  // Bytes the child wrote to the terminal.
  const std::string& output() const { return output_; }
  void markOutput() { mark_ = output_.size(); }
  std::size_t bytesSinceMark() const { return output_.size() - mark_; }
  std::string outputSinceMark() const { return output_.substr(mark_); }

  // Whether the terminal is in raw mode (no line editing, no echo) now.
  bool terminalRaw() const;
  // Whether the terminal's modes are those it had when the child started,
  // as `stty -a` would show them.
  bool terminalModesAsStarted() const;

  // The terminal's size changes (the child gets SIGWINCH).
  void resize(int columns, int rows);
  // Sends a signal to the program proper, as a crash or a kill would reach
  // it; signalGuardian() to the process started.
  void signal(int signalNumber);
  void signalGuardian(int signalNumber);
  // Closes the terminal as a closed window or a dropped SSH link does; the
  // screen keeps what it showed last.
  void hangUp();
  // Waits for the child to end, reading its output meanwhile.
  ExitStatus waitExit(int timeoutMs = kDefaultTimeoutMs);

  static constexpr int kDefaultTimeoutMs = 10000;

 private:
  friend struct SessionCallbacks;
  [[noreturn]] void runChild();
  void feed(const char* bytes, std::size_t length);

  Options options_;
  std::string workDir_;
  bool ownWorkDir_ = false;
  int columns_;
  int rows_;
  pid_t pid_ = -1;
  int master_ = -1;
  termios startModes_{};
  mutable pid_t programSeen_ = -1;
  bool outputEnded_ = false;
  ExitStatus status_;
  VTerm* vterm_ = nullptr;
  VTermScreen* screen_ = nullptr;
  bool cursorVisible_ = true;
  bool alternateScreen_ = false;
  std::string output_;
  std::size_t mark_ = 0;
  bool enhancementAnswered_ = false;
};

// A Ports.lst that maps every port to "none".
std::string portsListAllNone();

}  // namespace kori::testing
