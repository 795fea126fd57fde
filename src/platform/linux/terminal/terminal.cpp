// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/terminal/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/cp437.h"
#include "platform/linux/process/signal_idle.h"
#include "platform/linux/terminal/terminal_keys.h"

namespace kori::platform {
namespace {

// The PC's colour numbers in the terminal's order (red and blue swapped).
constexpr short kTerminalColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};
short terminalColour(int pcColour) {
  return static_cast<short>(kTerminalColour[pcColour & 7] + (pcColour & 8));
}

// Eight colours: one pair per foreground 0..7 and background; pair 0 is fixed
// as light grey on black, so that combination takes it and black on black
// takes the pair light grey on black would have had.
short eightColourPair(int foreground, int background) {
  int index = (foreground & 7) + 8 * background;
  if (index == 7) return 0;
  if (index == 0) return 7;
  return static_cast<short>(index);
}

chtype lineCharacter(cp437::LineGlyph line) {
  using cp437::LineGlyph;
  switch (line) {
    case LineGlyph::kHorizontal:
      return ACS_HLINE;
    case LineGlyph::kVertical:
      return ACS_VLINE;
    case LineGlyph::kUpperLeft:
      return ACS_ULCORNER;
    case LineGlyph::kUpperRight:
      return ACS_URCORNER;
    case LineGlyph::kLowerLeft:
      return ACS_LLCORNER;
    case LineGlyph::kLowerRight:
      return ACS_LRCORNER;
    case LineGlyph::kTeeLeft:
      return ACS_LTEE;
    case LineGlyph::kTeeRight:
      return ACS_RTEE;
    case LineGlyph::kTeeDown:
      return ACS_TTEE;
    case LineGlyph::kTeeUp:
      return ACS_BTEE;
    case LineGlyph::kCross:
      return ACS_PLUS;
    case LineGlyph::kShade:
      return ACS_CKBOARD;
    case LineGlyph::kBlock:
      return ACS_BLOCK;
    case LineGlyph::kArrowUp:
      return ACS_UARROW;
    case LineGlyph::kArrowDown:
      return ACS_DARROW;
    case LineGlyph::kArrowRight:
      return ACS_RARROW;
    case LineGlyph::kArrowLeft:
      return ACS_LARROW;
    case LineGlyph::kNone:
      break;
  }
  return '?';
}

// A capability without its padding ($<5>), which a raw write cannot honour.
void appendWithoutPadding(std::string& out, const char* capability) {
  for (const char* c = capability; *c != '\0'; ++c) {
    if (c[0] == '$' && c[1] == '<') {
      const char* end = std::strchr(c, '>');
      if (end != nullptr) {
        c = end;
        continue;
      }
    }
    out.push_back(*c);
  }
}

bool sameCell(const Cell& a, const Cell& b) {
  return a.character == b.character && a.attribute == b.attribute;
}

bool hasCapability(const char* name) {
  char* value = tigetstr(name);
  return value != nullptr && value != reinterpret_cast<char*>(-1);
}

// Bytes for the terminal outside the library, which has sent all it had
// (every update ends with a flush).
void writeRaw(std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(STDOUT_FILENO, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
}

// ESCDELAY in milliseconds as the terminal library reads it; 25 ms otherwise.
std::int64_t escapeDelayMicros() {
  const char* text = std::getenv("ESCDELAY");
  if (text == nullptr || *text == '\0') return kDefaultEscapeDelayMicros;
  char* end = nullptr;
  long millis = std::strtol(text, &end, 10);
  if (*end != '\0' || millis < 0) return kDefaultEscapeDelayMicros;
  return std::min<std::int64_t>(millis, 10000) * 1000;
}

Codeset localeCodeset() {
  if (std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return Codeset::kUtf8;
  return MB_CUR_MAX > 1 ? Codeset::kLocale : Codeset::kSingleByte;
}

// xterm's modifyOtherKeys is asked of the terminals that know it (xterm;
// tmux, with extended-keys on, under its own names); the Linux console would
// take the request for colours.
bool speaksModifyOtherKeys(std::string_view term) {
  for (std::string_view family : {"xterm", "tmux", "screen"})
    if (term.substr(0, family.size()) == family) return true;
  return false;
}

// The progressive keyboard enhancement: its query, the push of "disambiguate
// escape codes" and the pop back to what the terminal had. Every terminal
// answers the device-attributes query sent after it, which ends the query.
// modifyOtherKeys: level 1, and back to the terminal's own setting.
constexpr std::string_view kEnhancementQuery = "\033[?u";
constexpr std::string_view kDeviceAttributesQuery = "\033[c";
// For a terminal that never answers the device attributes (its answer to the
// enhancement comes at once over any link).
constexpr std::int64_t kEnhancementQueryMicros = 1000000;
constexpr std::string_view kEnhancementPush = "\033[>1u";
constexpr std::string_view kEnhancementPop = "\033[<u";
constexpr std::string_view kModifyOtherKeysOn = "\033[>4;1m";
constexpr std::string_view kModifyOtherKeysReset = "\033[>4m";

// Reads gathered before the keys are handed on, so a flood cannot starve
// the waits.
constexpr int kReadsPerPump = 64;

}  // namespace

std::string Terminal::open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))
    return "standard input and output must be a terminal";
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == '\0')
    return "TERM is not set: set it to the type of this terminal (for example xterm-256color)";
  Codeset codeset = localeCodeset();
  utf8_ = codeset == Codeset::kUtf8;
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr)
    return std::string("the terminal type \"") + term +
           "\" is unknown here (no terminfo entry): set TERM to the type of this terminal";
  set_term(screen_);
  if (!hasCapability("cup")) {
    delscreen(screen_);
    screen_ = nullptr;
    return std::string("the terminal type \"") + term +
           "\" cannot move the cursor: zt-kori needs a full-screen terminal "
           "(xterm, tmux, screen, the Linux console...)";
  }
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);  // the key strings of the entry are those of this mode
  meta(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  // Updates are never put off for input waiting: the keys are read here.
  typeahead(-1);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(1);
  setUpColours();
  decoder_ = KeyDecoder(terminalKeySequences(), codeset);
  decoder_.setEscapeDelay(escapeDelayMicros());
  hungUp_ = false;
  haveGrid_ = gridShown_ = noticeShown_ = false;
  rows_ = LINES;
  columns_ = COLS;
  // The requests go before the first update, which clears the screen: a
  // terminal that takes CSI ? u for "restore the cursor" cannot disturb it.
  enhancementPushed_ = false;
  otherKeysModified_ = speaksModifyOtherKeys(term);
  askForUnambiguousKeys();
  // Sends what the library holds, so the enhancement, once answered, is
  // pushed on the alternate screen (the keyboard modes are kept per screen).
  wnoutrefresh(stdscr);
  doupdate();
  buildResetSequence();
  if (!largeEnough()) showNotice();
  return "";
}

void Terminal::askForUnambiguousKeys() {
  // Answered as input, if at all.
  std::string request = std::string(kEnhancementQuery) + std::string(kDeviceAttributesQuery);
  decoder_.openEnhancementQuery(monotonicMicros() + kEnhancementQueryMicros);
  if (otherKeysModified_) request += kModifyOtherKeysOn;
  writeRaw(request);
}

void Terminal::close() {
  if (screen_ == nullptr) return;
  std::string reset;
  if (enhancementPushed_) reset += kEnhancementPop;
  if (otherKeysModified_) reset += kModifyOtherKeysReset;
  writeRaw(reset);
  enhancementPushed_ = otherKeysModified_ = false;
  curs_set(1);
  endwin();
  std::fflush(stdout);
  delscreen(screen_);
  screen_ = nullptr;
}

void Terminal::show(const Screen& screen) {
  if (screen_ == nullptr) return;
  wanted_ = screen;
  haveGrid_ = true;
  if (!largeEnough()) {
    if (!noticeShown_) showNotice();
    return;
  }
  showGrid(!gridShown_);
}

void Terminal::readAvailable(std::int64_t nowMicros, std::deque<Key>& keys) {
  if (screen_ == nullptr) return;
  // Standard input shares its open file with the output, so it is not made
  // non-blocking (the library's writes would then fail): a read follows a
  // poll that found input, and takes what is there.
  char buffer[4096];
  for (int reads = 0; reads < kReadsPerPump && !hungUp_;) {
    pollfd input{STDIN_FILENO, POLLIN, 0};
    int ready = ::poll(&input, 1, 0);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    if (!(input.revents & POLLIN)) {
      hungUp_ = true;  // POLLHUP, POLLERR or POLLNVAL alone
      break;
    }
    ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (count <= 0) {
      hungUp_ = true;
      break;
    }
    decoder_.feedRead({buffer, static_cast<std::size_t>(count)}, nowMicros, keys);
    ++reads;
  }
  decoder_.expire(nowMicros, keys);
  if (decoder_.takeEnhancementAnswer() && !enhancementPushed_) {
    writeRaw(kEnhancementPush);
    enhancementPushed_ = true;
    buildResetSequence();
  }
}

void Terminal::checkSize() {
  winsize size{};
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_row == 0 || size.ws_col == 0)
    return;
  if (size.ws_row == rows_ && size.ws_col == columns_) return;
  rows_ = size.ws_row;
  columns_ = size.ws_col;
  // The library may have followed the resize already, inside an update.
  if (LINES != rows_ || COLS != columns_) resizeterm(rows_, columns_);
  gridShown_ = false;
  noticeShown_ = false;
  if (haveGrid_) {
    show(wanted_);
  } else if (!largeEnough()) {
    showNotice();
  }
}

bool Terminal::largeEnough() const { return COLS >= kScreenColumns && LINES >= kScreenRows; }

void Terminal::showNotice() {
  wattrset(stdscr, A_NORMAL);
  werase(stdscr);
  clearok(curscr, TRUE);
  char size[48];
  std::snprintf(size, sizeof size, "(now %d x %d)", COLS, LINES);
  const std::string lines[] = {"Please make the terminal 80 x 25", size};
  int top = std::max(0, LINES / 2 - 1);
  for (int i = 0; i < 2 && top + i < LINES; ++i) {
    int left = std::max(0, (COLS - static_cast<int>(lines[i].size())) / 2);
    mvwaddnstr(stdscr, top + i, left, lines[i].c_str(), COLS - left);
  }
  wmove(stdscr, 0, 0);
  wnoutrefresh(stdscr);
  doupdate();
  noticeShown_ = true;
  gridShown_ = false;
}

void Terminal::showGrid(bool everything) {
  if (everything) {
    werase(stdscr);
    clearok(curscr, TRUE);  // the terminal's contents are unknown after a resize
  }
  for (int row = 1; row <= kScreenRows; ++row) {
    for (int column = 1; column <= kScreenColumns; ++column) {
      const Cell& cell = wanted_.at(column, row);
      if (everything || !sameCell(cell, shown_.at(column, row))) putCell(column, row, cell);
    }
  }
  shown_ = wanted_;
  gridShown_ = true;
  wmove(stdscr, std::clamp(wanted_.cursorRow, 1, kScreenRows) - 1,
        std::clamp(wanted_.cursorColumn, 1, kScreenColumns) - 1);
  wnoutrefresh(stdscr);
  doupdate();
}

void Terminal::putCell(int column, int row, const Cell& cell) {
  short pair = 0;
  attr_t attributes = static_cast<attr_t>(colourAttributes(cell.attribute, pair));
  if (utf8_) {
    wchar_t text[2] = {static_cast<wchar_t>(cp437::toUnicode(cell.character)), L'\0'};
    cchar_t wide;
    setcchar(&wide, text, attributes, pair, nullptr);
    mvwadd_wch(stdscr, row - 1, column - 1, &wide);  // the bottom-right cell is written too
    return;
  }
  cp437::NarrowGlyph narrow = cp437::toNarrow(cell.character);
  chtype shown = narrow.line != cp437::LineGlyph::kNone
                     ? lineCharacter(narrow.line)
                     : static_cast<chtype>(static_cast<unsigned char>(narrow.ascii));
  mvwaddch(stdscr, row - 1, column - 1, shown | attributes | COLOR_PAIR(pair));
}

void Terminal::setUpColours() {
  colours_ = Colours::kNone;
  if (!has_colors() || start_color() == ERR) return;
  if (COLORS >= 16 && COLOR_PAIRS > 128) {
    colours_ = Colours::kSixteen;
    for (int background = 0; background < 8; ++background)
      for (int foreground = 0; foreground < 16; ++foreground)
        init_pair(static_cast<short>(1 + foreground + 16 * background), terminalColour(foreground),
                  terminalColour(background));
  } else if (COLORS >= 8 && COLOR_PAIRS >= 64) {
    colours_ = Colours::kEight;
    for (int background = 0; background < 8; ++background)
      for (int foreground = 0; foreground < 8; ++foreground)
        if (short pair = eightColourPair(foreground, background); pair != 0)
          init_pair(pair, terminalColour(foreground), terminalColour(background));
  }
}

int Terminal::colourAttributes(std::uint8_t attribute, short& pair) const {
  int foreground = attribute & 15;
  int background = (attribute >> 4) & 7;
  switch (colours_) {
    case Colours::kSixteen:
      pair = static_cast<short>(1 + foreground + 16 * background);
      return A_NORMAL;
    case Colours::kEight:
      pair = eightColourPair(foreground, background);
      return (foreground & 8) ? A_BOLD : A_NORMAL;  // bright foregrounds are bold
    case Colours::kNone:
      break;
  }
  pair = 0;
  return ((foreground & 8) ? A_BOLD : A_NORMAL) | (background != 0 ? A_REVERSE : A_NORMAL);
}

void Terminal::buildResetSequence() {
  resetSequence_.clear();
  if (enhancementPushed_) resetSequence_ += kEnhancementPop;
  if (otherKeysModified_) resetSequence_ += kModifyOtherKeysReset;
  for (const char* capability : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
    char* sequence = tigetstr(capability);
    if (sequence != nullptr && sequence != reinterpret_cast<char*>(-1))
      appendWithoutPadding(resetSequence_, sequence);
  }
  resetChanged_ = true;
}

}  // namespace kori::platform
