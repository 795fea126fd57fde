// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/terminal_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace kori::testing {
namespace {

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

void appendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out.push_back(static_cast<char>(c));
  } else if (c < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (c >> 6)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else if (c < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (c >> 12)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (c >> 18)));
    out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
  }
}

// Terminal colour index -> the program's colour number (red and blue swap).
constexpr int kPcColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

int pcColour(int terminalIndex) {
  if (terminalIndex < 0 || terminalIndex > 15) return -1;
  return kPcColour[terminalIndex & 7] + (terminalIndex & 8);
}

struct KeyPress {
  VTermKey key;
  VTermModifier modifier;
};

KeyPress keyPress(TerminalSession::NamedKey key) {
  using K = TerminalSession::NamedKey;
  int index = static_cast<int>(key);
  if (index <= static_cast<int>(K::kF12)) {
    return {static_cast<VTermKey>(VTERM_KEY_FUNCTION(index + 1)), VTERM_MOD_NONE};
  }
  switch (key) {
    case K::kUp:
      return {VTERM_KEY_UP, VTERM_MOD_NONE};
    case K::kDown:
      return {VTERM_KEY_DOWN, VTERM_MOD_NONE};
    case K::kLeft:
      return {VTERM_KEY_LEFT, VTERM_MOD_NONE};
    case K::kRight:
      return {VTERM_KEY_RIGHT, VTERM_MOD_NONE};
    case K::kHome:
      return {VTERM_KEY_HOME, VTERM_MOD_NONE};
    case K::kEnd:
      return {VTERM_KEY_END, VTERM_MOD_NONE};
    case K::kPgUp:
      return {VTERM_KEY_PAGEUP, VTERM_MOD_NONE};
    case K::kPgDn:
      return {VTERM_KEY_PAGEDOWN, VTERM_MOD_NONE};
    case K::kIns:
      return {VTERM_KEY_INS, VTERM_MOD_NONE};
    case K::kDel:
      return {VTERM_KEY_DEL, VTERM_MOD_NONE};
    case K::kCtrlHome:
      return {VTERM_KEY_HOME, VTERM_MOD_CTRL};
    case K::kCtrlEnd:
      return {VTERM_KEY_END, VTERM_MOD_CTRL};
    case K::kCtrlPgUp:
      return {VTERM_KEY_PAGEUP, VTERM_MOD_CTRL};
    case K::kCtrlPgDn:
      return {VTERM_KEY_PAGEDOWN, VTERM_MOD_CTRL};
    case K::kShiftTab:
      return {VTERM_KEY_TAB, VTERM_MOD_SHIFT};
    case K::kEnter:
      return {VTERM_KEY_ENTER, VTERM_MOD_NONE};
    case K::kKeypadEnter:
      return {VTERM_KEY_KP_ENTER, VTERM_MOD_NONE};
    case K::kTab:
      return {VTERM_KEY_TAB, VTERM_MOD_NONE};
    case K::kBackspace:
      return {VTERM_KEY_BACKSPACE, VTERM_MOD_NONE};
    case K::kEsc:
      return {VTERM_KEY_ESCAPE, VTERM_MOD_NONE};
    default:
      break;
  }
  return {VTERM_KEY_NONE, VTERM_MOD_NONE};
}

}  // namespace

// libvterm's callbacks, with access to the session.
struct SessionCallbacks {
  static int setTermProp(VTermProp prop, VTermValue* value, void* user) {
    auto* session = static_cast<TerminalSession*>(user);
    if (prop == VTERM_PROP_CURSORVISIBLE) session->cursorVisible_ = value->boolean != 0;
    if (prop == VTERM_PROP_ALTSCREEN) session->alternateScreen_ = value->boolean != 0;
    return 1;
  }
  // What the emulated terminal answers (key presses, replies to queries) goes
  // to the child.
  static void output(const char* bytes, std::size_t length, void* user) {
    auto* session = static_cast<TerminalSession*>(user);
    while (length > 0 && session->master_ >= 0) {
      ssize_t written = ::write(session->master_, bytes, length);
      if (written < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) {
          pollfd out{session->master_, POLLOUT, 0};
          ::poll(&out, 1, 100);
          continue;
        }
        return;
      }
      bytes += written;
      length -= static_cast<std::size_t>(written);
    }
  }
};

namespace {
const VTermScreenCallbacks kScreenCallbacks = {
    nullptr, nullptr, nullptr, SessionCallbacks::setTermProp, nullptr, nullptr, nullptr, nullptr,
};
}  // namespace

std::string ExitStatus::describe() const {
  if (!ended) return "still running";
  if (exited) return "exit code " + std::to_string(code);
  return std::string("signal ") + std::to_string(signalNumber) + " (" + strsignal(signalNumber) +
         ")";
}

int CellView::pcForeground() const {
  int colour = foreground < 0 ? 7 : pcColour(foreground);
  if (bold && colour >= 0 && colour < 8) colour += 8;
  return colour;
}

int CellView::pcBackground() const { return background < 0 ? 0 : pcColour(background); }

std::string portsListAllNone() {
  return "COM1 none\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\nLPT2 none\n";
}

TerminalSession::TerminalSession() : TerminalSession(Options{}) {}

TerminalSession::TerminalSession(Options options)
    : options_(std::move(options)), columns_(options_.columns), rows_(options_.rows) {
  if (options_.workDir.empty()) {
    char pattern[] = "/tmp/zt-kori-e2e-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a working folder");
    workDir_ = pattern;
    ownWorkDir_ = !options_.keepWorkDir;
  } else {
    workDir_ = options_.workDir;
    std::filesystem::create_directories(workDir_);
  }
  if (options_.binary.empty()) options_.binary = ZT_KORI_BINARY;
  if (options_.writePortsList) writeFile("Ports.lst", portsListAllNone());
  vterm_ = vterm_new(rows_, columns_);
  vterm_set_utf8(vterm_, 1);
  vterm_output_set_callback(vterm_, SessionCallbacks::output, this);
  screen_ = vterm_obtain_screen(vterm_);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_set_callbacks(screen_, &kScreenCallbacks, this);
  vterm_screen_reset(screen_, 1);
}

TerminalSession::~TerminalSession() {
  if (pid_ > 0 && !status_.ended) {
    ::kill(pid_, SIGKILL);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  if (vterm_ != nullptr) vterm_free(vterm_);
  if (ownWorkDir_) {
    std::error_code ignored;
    std::filesystem::remove_all(workDir_, ignored);
  }
}

void TerminalSession::writeFile(const std::string& name, const std::string& content) const {
  std::ofstream(workDir_ + "/" + name, std::ios::binary) << content;
}

std::string TerminalSession::readFile(const std::string& name) const {
  std::ifstream input(workDir_ + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

bool TerminalSession::fileExists(const std::string& name) const {
  return std::filesystem::exists(workDir_ + "/" + name);
}

void TerminalSession::start() {
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns_);
  size.ws_row = static_cast<unsigned short>(rows_);
  int slave = -1;
  if (::openpty(&master_, &slave, nullptr, nullptr, &size) != 0)
    throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
  ::tcgetattr(slave, &startModes_);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    ::close(master_);
    if (::login_tty(slave) != 0) ::_exit(125);
    runChild();
  }
  ::close(slave);
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);
}

void TerminalSession::runChild() {
  rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  // Signals the test process ignores or blocks would be inherited.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
  for (int s = 1; s < NSIG; ++s) ::signal(s, SIG_DFL);
  if (::chdir(workDir_.c_str()) != 0) ::_exit(126);
  std::vector<std::string> environment = {"TERM=" + options_.term, "LANG=" + options_.lang};
  for (const char* passed : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(passed))
      environment.push_back(std::string(passed) + "=" + value);
  for (const std::string& extra : options_.environment) environment.push_back(extra);
  ::clearenv();
  for (const std::string& entry : environment) ::putenv(const_cast<char*>(entry.c_str()));
  if (options_.childMain) ::_exit(options_.childMain());
  ::execl(options_.binary.c_str(), options_.binary.c_str(), static_cast<char*>(nullptr));
  ::_exit(127);
}

void TerminalSession::send(std::string_view bytes) {
  SessionCallbacks::output(bytes.data(), bytes.size(), this);
}

void TerminalSession::sendKey(NamedKey key) {
  KeyPress press = keyPress(key);
  vterm_keyboard_key(vterm_, press.key, press.modifier);
}

void TerminalSession::sendAlt(char letter) {
  char bytes[2] = {'\033', letter};
  send({bytes, 2});
}

void TerminalSession::sendCtrl(char letter) {
  char byte = static_cast<char>(letter & 0x1F);
  send({&byte, 1});
}

void TerminalSession::feed(const char* bytes, std::size_t length) {
  constexpr std::string_view kEnhancementQuery = "\033[?u";
  std::size_t searchFrom = output_.size() >= kEnhancementQuery.size() - 1
                               ? output_.size() - (kEnhancementQuery.size() - 1)
                               : 0;
  output_.append(bytes, length);
  if (!options_.enhancementAnswer.empty() && !enhancementAnswered_ &&
      output_.find(kEnhancementQuery, searchFrom) != std::string::npos) {
    enhancementAnswered_ = true;
    send(options_.enhancementAnswer);
  }
  vterm_input_write(vterm_, bytes, length);
}

bool TerminalSession::pump(int timeoutMs) {
  if (master_ < 0 || outputEnded_) return false;
  pollfd in{master_, POLLIN, 0};
  if (::poll(&in, 1, timeoutMs) <= 0) return false;
  bool got = false;
  char buffer[8192];
  for (;;) {
    ssize_t n = ::read(master_, buffer, sizeof buffer);
    if (n > 0) {
      feed(buffer, static_cast<std::size_t>(n));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || (n < 0 && errno != EAGAIN)) outputEnded_ = true;  // EIO: the child's side closed
    break;
  }
  return got;
}

bool TerminalSession::waitFor(const std::function<bool()>& condition, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    pump(0);
    if (condition()) return true;
    if (outputEnded_ || Clock::now() >= deadline) return condition();
    pump(millisecondsLeft(deadline));
  }
}

bool TerminalSession::waitForText(std::string_view text, int timeoutMs) {
  return waitFor([&] { return screenText().find(text) != std::string::npos; }, timeoutMs);
}

bool TerminalSession::waitForTextAt(int row, int column, std::string_view text, int timeoutMs) {
  return waitFor([&] { return textAt(row, column, static_cast<int>(text.size())) == text; },
                 timeoutMs);
}

void TerminalSession::settle(int quietMs, int timeoutMs) {
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  while (Clock::now() < deadline && pump(quietMs)) {
  }
}

bool TerminalSession::pressEnterUntil(std::string_view text, int presses) {
  for (int i = 0; i < presses; ++i) {
    settle(100);
    if (screenText().find(text) != std::string::npos) return true;
    sendKey(NamedKey::kEnter);
  }
  return waitForText(text, 1000);
}

bool TerminalSession::answerStartUpToPortDialog(bool logFound) {
  const std::pair<std::string_view, std::string_view> answers[] = {
      {"Any key to continue", " "},  // free memory
      {"DXCC.lst", " "},             // no entity list
      {"OWN CALLSIGN", "\r"},        // the call of the settings
      {"log is not found", "\r"},
      {"SENT NUMBER", "\r"},
      {"SOUND", "\r"},
  };
  for (const auto& [prompt, key] : answers) {
    if (logFound && prompt == "log is not found") continue;
    if (!waitForText(prompt)) return false;
    settle();
    send(key);
  }
  if (!waitForText("CW  PORT:")) return false;
  settle();
  return true;
}

bool TerminalSession::answerStartUpToMainScreen(bool logFound) {
  if (!answerStartUpToPortDialog(logFound)) return false;
  send("\r");
  if (!waitForText("CW FUNCs SENDER")) return false;
  settle();
  return true;
}

CellView TerminalSession::cell(int row, int column) const {
  CellView view;
  VTermScreenCell raw{};
  VTermPos position{row - 1, column - 1};
  if (!vterm_screen_get_cell(screen_, position, &raw)) return view;
  view.character = raw.chars[0] == 0 ? U' ' : static_cast<char32_t>(raw.chars[0]);
  view.text.clear();
  appendUtf8(view.text, view.character);
  if (VTERM_COLOR_IS_INDEXED(&raw.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&raw.fg))
    view.foreground = raw.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&raw.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&raw.bg))
    view.background = raw.bg.indexed.idx;
  view.bold = raw.attrs.bold != 0;
  view.reverse = raw.attrs.reverse != 0;
  return view;
}

std::string TerminalSession::textAt(int row, int column, int length) const {
  std::string text;
  for (int c = column; c < column + length && c <= columns_; ++c) text += cell(row, c).text;
  return text;
}

std::string TerminalSession::rowText(int row) const { return textAt(row, 1, columns_); }

std::string TerminalSession::screenText() const {
  std::string text;
  for (int row = 1; row <= rows_; ++row) text += rowText(row) + "\n";
  return text;
}

int TerminalSession::cursorRow() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.row + 1;
}

int TerminalSession::cursorColumn() const {
  VTermPos position{};
  vterm_state_get_cursorpos(vterm_obtain_state(vterm_), &position);
  return position.col + 1;
}

bool TerminalSession::terminalModesAsStarted() const {
  termios modes{};
  if (master_ < 0 || ::tcgetattr(master_, &modes) != 0) return false;
  return modes.c_iflag == startModes_.c_iflag && modes.c_oflag == startModes_.c_oflag &&
         modes.c_cflag == startModes_.c_cflag && modes.c_lflag == startModes_.c_lflag &&
         std::memcmp(modes.c_cc, startModes_.c_cc, sizeof modes.c_cc) == 0;
}

bool TerminalSession::terminalRaw() const {
  termios modes{};
  if (master_ < 0 || ::tcgetattr(master_, &modes) != 0) return false;
  return (modes.c_lflag & (ICANON | ECHO | ISIG)) == 0;
}

void TerminalSession::resize(int columns, int rows) {
  columns_ = columns;
  rows_ = rows;
  vterm_set_size(vterm_, rows, columns);
  winsize size{};
  size.ws_col = static_cast<unsigned short>(columns);
  size.ws_row = static_cast<unsigned short>(rows);
  ::ioctl(master_, TIOCSWINSZ, &size);
}

namespace {

// A process that has ended and is not yet waited for (a zombie) has no
// children, nor will it.
bool hasEnded(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::size_t name = text.rfind(')');
  return name == std::string::npos || name + 2 >= text.size() || text[name + 2] == 'Z' ||
         text[name + 2] == 'X';
}

}  // namespace

pid_t TerminalSession::programPid() const {
  if (pid_ <= 0 || status_.ended || options_.childMain) return pid_;
  const std::string children =
      "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/children";
  // Waited for only until it was first seen: once gone it is not coming back,
  // and a process the guardian reaped is never signalled by its old id.
  for (int tries = 0; tries < 1000; ++tries) {
    std::ifstream list(children);
    pid_t child = 0;
    if (list >> child && child > 0) return programSeen_ = child;
    if (!list.is_open() || programSeen_ > 0 || hasEnded(pid_)) break;
    ::usleep(1000);
  }
  return pid_;
}

void TerminalSession::signal(int signalNumber) {
  if (pid_ > 0 && !status_.ended) ::kill(programPid(), signalNumber);
}

void TerminalSession::signalGuardian(int signalNumber) {
  if (pid_ > 0 && !status_.ended) ::kill(pid_, signalNumber);
}

void TerminalSession::hangUp() {
  while (pump(0)) {
  }
  if (master_ >= 0) ::close(master_);
  master_ = -1;
  outputEnded_ = true;
}

ExitStatus TerminalSession::waitExit(int timeoutMs) {
  if (pid_ <= 0 || status_.ended) return status_;
  auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    pid_t done = ::waitpid(pid_, &status, WNOHANG);
    if (done == pid_) {
      status_.ended = true;
      status_.exited = WIFEXITED(status);
      status_.code = WIFEXITED(status) ? WEXITSTATUS(status) : 0;
      status_.signalNumber = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
      while (pump(0)) {
      }
      return status_;
    }
    if (Clock::now() >= deadline) return status_;
    // Output keeps the child from blocking on a full pty; otherwise nap briefly.
    if (!pump(std::min(5, millisecondsLeft(deadline)))) {
      if (outputEnded_) ::usleep(1000);
    }
  }
}

}  // namespace kori::testing
