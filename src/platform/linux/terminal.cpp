#include "platform/linux/terminal.h"

#include <curses.h>
#include <langinfo.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/linux/terminal_keys.h"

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

}  // namespace

int Terminal::open() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return ENOTTY;
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  screen_ = newterm(nullptr, stdout, stdin);
  if (screen_ == nullptr) return ENOTTY;  // TERM unknown to the terminal database
  set_term(screen_);
  // A lone Esc stops CW sending, so it must be told from a sequence quickly.
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(25);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  meta(stdscr, TRUE);
  nodelay(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, FALSE);
  curs_set(1);
  setUpColours();
  decoder_.setKeyCodes(bindTerminalKeys());
  buildResetSequence();
  haveGrid_ = gridShown_ = noticeShown_ = false;
  if (!largeEnough()) showNotice();
  return 0;
}

void Terminal::close() {
  if (screen_ == nullptr) return;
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

void Terminal::readAvailable(std::deque<Key>& keys) {
  if (screen_ == nullptr) return;
  bool resized = false;
  wint_t input = 0;
  for (int status; (status = wget_wch(stdscr, &input)) != ERR;) {
    int value = static_cast<int>(input);
    if (status != KEY_CODE_YES) {
      decoder_.feed({false, value}, keys);
    } else if (value == KEY_RESIZE) {
      resized = true;
    } else if (decoder_.knowsKeyCode(value)) {
      decoder_.feed({true, value}, keys);
    } else if (char* bound = keybound(value, 0)) {
      // A single byte bound to a key of no use here (TERM=linux makes Ctrl+Z
      // the suspend key): the byte itself.
      if (std::strlen(bound) == 1) decoder_.feed({false, static_cast<unsigned char>(*bound)}, keys);
      std::free(bound);
    }
  }
  decoder_.inputPaused(keys);
  if (resized) {
    gridShown_ = false;
    noticeShown_ = false;
    if (haveGrid_) {
      show(wanted_);
    } else if (!largeEnough()) {
      showNotice();
    }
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
  for (const char* capability : {"sgr0", "op", "cnorm", "rmkx", "rmcup"}) {
    char* sequence = tigetstr(capability);
    if (sequence != nullptr && sequence != reinterpret_cast<char*>(-1))
      appendWithoutPadding(resetSequence_, sequence);
  }
}

}  // namespace kori::platform
