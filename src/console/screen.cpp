#include "console/screen.h"

#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "platform/keys.h"

namespace kori::console {
namespace {

namespace keys = platform::keys;

struct FrameGlyphs {
  char topLeft, horizontal, topRight, vertical, bottomLeft, bottomRight;
};

constexpr FrameGlyphs kSingle = {'\xDA', '\xC4', '\xBF', '\xB3', '\xC0', '\xD9'};
constexpr FrameGlyphs kDouble = {'\xC9', '\xCD', '\xBB', '\xBA', '\xC8', '\xBC'};

void drawBox(int x1, int y1, int x2, int y2, int color, const FrameGlyphs& glyphs) {
  setTextColor(color);
  auto edge = [&](int y, char left, char right) {
    gotoXY(x1, y);
    writeChar(left);
    for (int x = x1 + 1; x < x2; ++x) writeChar(glyphs.horizontal);
    writeChar(right);
  };
  edge(y1, glyphs.topLeft, glyphs.topRight);
  for (int y = y1 + 1; y < y2; ++y) {
    gotoXY(x1, y);
    writeChar(glyphs.vertical);
    gotoXY(x2, y);
    writeChar(glyphs.vertical);
  }
  edge(y2, glyphs.bottomLeft, glyphs.bottomRight);
}

}  // namespace

void openPanel(int x1, int y1, int x2, int y2, int background, int foreground) {
  setWindow(x1, y1, x2, y2);
  setTextColor(foreground);
  setBackground(background);
  clearWindow();
}

void resetScreen() { openPanel(1, 1, 80, 25, 0, 7); }

void drawFrame(int x1, int y1, int x2, int y2, int color) {
  drawBox(x1, y1, x2, y2, color, kSingle);
}

void drawDoubleFrame(int x1, int y1, int x2, int y2, int color) {
  drawBox(x1, y1, x2, y2, color, kDouble);
}

void editLine(ShortString<12>& text, int maxLen, bool lettersAllowed) {
  // Column 1 holds a blank: c = 2 is before the first character.
  std::string line = text.str();
  int c = static_cast<int>(line.size()) + 2;
  for (;;) {
    clearWindow();
    writeChar(' ');
    writeText(line);
    gotoXY(c, 1);
    int n = static_cast<int>(line.size());
    std::uint8_t key = readKey();
    if (key == 0) {
      switch (readKey()) {
        case keys::kAltX:
          resetScreen();
          base::endProgram(0);
        case keys::kHome:
          c = 2;
          break;
        case keys::kLeft:
          if (c > 2) --c;
          break;
        case keys::kRight:
          if (c < n + 2) ++c;
          break;
        case keys::kEnd:
          c = n + 2;
          break;
        case keys::kDel:
          if (c - 2 < n) line.erase(static_cast<std::size_t>(c - 2), 1);
          break;
        default:
          break;
      }
      continue;
    }
    char character = keys::upperCase(key);
    bool digit = character >= '0' && character <= '9';
    bool letter = character == ' ' || character == '/' || (character >= 'A' && character <= 'Z');
    if (digit || (letter && lettersAllowed)) {
      if (n < maxLen) {
        line.insert(static_cast<std::size_t>(c - 2), 1, character);
        ++c;
      }
    } else if (key == keys::kBackspace) {
      if (n > 0 && c > 2) {
        line.erase(static_cast<std::size_t>(c - 3), 1);
        --c;
      }
    } else if (key == keys::kEsc) {
      line.clear();
      c = 2;
    } else if (key == keys::kEnter && n > 0) {
      text = line;
      return;
    }
  }
}

void doubleBeep() {
  for (int beep = 0; beep < 2; ++beep) {
    toneOn(600);
    delayMs(150);
    toneOff();
    delayMs(150);
  }
}

}  // namespace kori::console
