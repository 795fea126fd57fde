// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/console.h"

#include <algorithm>

namespace kori::console {

ConsoleState console;

namespace {

constexpr std::uint8_t kCtrlAtScanCode = 3;

platform::Platform& os() { return platform::current(); }

int windowWidth() { return console.windowRight - console.windowLeft + 1; }
int windowHeight() { return console.windowBottom - console.windowTop + 1; }

std::uint8_t currentAttribute() {
  return static_cast<std::uint8_t>((console.background & 7) * 16 + (console.textColor & 15));
}

platform::Cell& windowCell(int x, int y) {
  return console.screen.at(console.windowLeft + x - 1, console.windowTop + y - 1);
}

void scrollWindowUp() {
  for (int y = 1; y < windowHeight(); ++y)
    for (int x = 1; x <= windowWidth(); ++x) windowCell(x, y) = windowCell(x, y + 1);
  for (int x = 1; x <= windowWidth(); ++x)
    windowCell(x, windowHeight()) = {' ', currentAttribute()};
}

void lineFeed() {
  if (console.cursorY < windowHeight()) {
    ++console.cursorY;
  } else {
    scrollWindowUp();
  }
}

void beep() {
  os().toneOn(800);
  delayMs(50);
  os().toneOff();
}

void putCharacter(char character) {
  auto code = static_cast<std::uint8_t>(character);
  switch (code) {
    case 13:
      console.cursorX = 1;
      return;
    case 10:
      lineFeed();
      return;
    case 8:
      if (console.cursorX > 1) --console.cursorX;
      return;
    case 7:
      beep();
      return;
    default:
      break;
  }
  windowCell(console.cursorX, console.cursorY) = {code, currentAttribute()};
  if (++console.cursorX > windowWidth()) {
    console.cursorX = 1;
    lineFeed();
  }
}

}  // namespace

void setWindow(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x1 > x2 || y1 > y2 || x2 > platform::kScreenColumns ||
      y2 > platform::kScreenRows)
    return;
  console.windowLeft = x1;
  console.windowTop = y1;
  console.windowRight = x2;
  console.windowBottom = y2;
  console.cursorX = 1;
  console.cursorY = 1;
}

void setTextColor(int foreground) {
  console.textColor = static_cast<std::uint8_t>(foreground & 15);
}

void setBackground(int background) {
  console.background = static_cast<std::uint8_t>(background & 7);
}

void clearWindow() {
  for (int y = 1; y <= windowHeight(); ++y)
    for (int x = 1; x <= windowWidth(); ++x) windowCell(x, y) = {' ', currentAttribute()};
  console.cursorX = 1;
  console.cursorY = 1;
}

void gotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > windowWidth() || y > windowHeight()) return;
  console.cursorX = x;
  console.cursorY = y;
}

int whereX() { return console.cursorX; }
int whereY() { return console.cursorY; }

void writeText(std::string_view text, int width) {
  for (int pad = width - static_cast<int>(text.size()); pad > 0; --pad) putCharacter(' ');
  for (char character : text) putCharacter(character);
}

void writeChar(char character, int width) { writeText(std::string_view(&character, 1), width); }

void writeNumber(long long number, int width) { writeText(std::to_string(number), width); }

void writeLine() {
  console.cursorX = 1;
  lineFeed();
}

bool keyPressed() { return console.pendingScanCode != 0 || os().keyWaiting(); }

std::uint8_t readKey() {
  if (console.pendingScanCode != 0) {
    std::uint8_t code = console.pendingScanCode;
    console.pendingScanCode = 0;
    return code;
  }
  flush();
  platform::Key key = os().readKey();
  if (key.extended) {
    // A scan code of 0 would look like no key pending; it never comes from a real key.
    console.pendingScanCode = key.code;
    return 0;
  }
  // Ctrl+@ is a 0 of its own: delivered as its scan code 3 the PC way, so the
  // next key is never taken for a scan code.
  if (key.code == 0) {
    console.pendingScanCode = kCtrlAtScanCode;
    return 0;
  }
  return key.code;
}

std::string readLine() {
  std::string line;
  for (;;) {
    std::uint8_t key = readKey();
    if (key == 0) {
      readKey();  // extended keys are not part of a line
    } else if (key == 13) {
      writeLine();
      return line;
    } else if (key == 8) {
      if (!line.empty()) {
        line.pop_back();
        writeText("\b \b");
      }
    } else if (key == 27) {
      while (!line.empty()) {
        line.pop_back();
        writeText("\b \b");
      }
    } else if (key >= 32) {
      line.push_back(static_cast<char>(key));
      writeChar(static_cast<char>(key));
    }
  }
}

void delayMs(unsigned milliseconds) { sleepUntil(nowMicros() + 1000LL * milliseconds); }

void toneOn(int hertz) {
  if (hertz >= 19) os().toneOn(hertz);
}

void toneOff() { os().toneOff(); }

void setBreakCheck(bool on) { console.breakCheck = on; }

std::int64_t nowMicros() { return os().nowMicros(); }

void sleepUntil(std::int64_t deadlineMicros) {
  flush();
  os().waitUntil(deadlineMicros, false);
}

bool waitKeyUntil(std::int64_t deadlineMicros) {
  if (console.pendingScanCode != 0) return true;
  flush();
  return os().waitUntil(deadlineMicros, true);
}

platform::CivilTime utcNow() { return os().utcNow(); }

void flush() {
  console.screen.cursorColumn =
      std::clamp(console.windowLeft + console.cursorX - 1, 1, platform::kScreenColumns);
  console.screen.cursorRow =
      std::clamp(console.windowTop + console.cursorY - 1, 1, platform::kScreenRows);
  os().present(console.screen);
}

std::string rowText(int row, int fromColumn, int toColumn) {
  std::string text;
  for (int column = fromColumn; column <= toColumn; ++column)
    text.push_back(static_cast<char>(console.screen.at(column, row).character));
  return text;
}

std::uint8_t attributeAt(int column, int row) { return console.screen.at(column, row).attribute; }

std::uint8_t characterAt(int column, int row) { return console.screen.at(column, row).character; }

}  // namespace kori::console
