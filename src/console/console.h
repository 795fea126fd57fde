// SPDX-License-Identifier: GPL-3.0-or-later
// The text console: an 80 x 25 grid of code page 437 cells in memory with a
// text window, colours and a cursor. Panels draw only into the grid; the
// platform shows it before every wait, so tests read the screen from `screen`.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kori::console {

struct ConsoleState {
  platform::Screen screen;
  // Active window in screen columns and rows, 1-based, inclusive.
  int windowLeft = 1, windowTop = 1, windowRight = 80, windowBottom = 25;
  std::uint8_t textColor = 7;
  std::uint8_t background = 0;
  // Cursor relative to the window, 1-based.
  int cursorX = 1, cursorY = 1;
  // Scan code of an extended key whose leading 0 readKey already returned.
  std::uint8_t pendingScanCode = 0;
  bool breakCheck = true;
};

extern ConsoleState console;

// Window and colours.
void setWindow(int x1, int y1, int x2, int y2);
void setTextColor(int foreground);
void setBackground(int background);
void clearWindow();
void gotoXY(int x, int y);
int whereX();
int whereY();

// Writes at the cursor in the current colours, wrapping at the window's right
// edge and scrolling it when a line is needed below its bottom; with a width,
// right-aligned and blank-filled on the left. CR goes to column 1, LF down a
// line, BS one column left, BEL beeps.
void writeText(std::string_view text, int width = 0);
void writeChar(char character, int width = 0);
void writeNumber(long long number, int width = 0);
void writeLine();

// Keyboard.
bool keyPressed();
// A character, or 0 and then the scan code of an extended key.
std::uint8_t readKey();
// A line with echo: printable keys are added, Backspace removes one, Esc all;
// Enter ends it.
std::string readLine();

// Time and tone.
void delayMs(unsigned milliseconds);
void toneOn(int hertz);  // below 19 Hz ignored
void toneOff();
void setBreakCheck(bool on);

// Monotonic time, and the deadline waits the keyer and the idle loop use; the
// screen is shown before each wait.
std::int64_t nowMicros();
void sleepUntil(std::int64_t deadlineMicros);
// Returns whether a key is waiting when the wait ends.
bool waitKeyUntil(std::int64_t deadlineMicros);
platform::CivilTime utcNow();

// Shows the grid, with the terminal cursor where the console's cursor is.
void flush();

// Reading the grid back (screen columns and rows, 1-based, inclusive).
std::string rowText(int row, int fromColumn = 1, int toColumn = 80);
std::uint8_t attributeAt(int column, int row);
std::uint8_t characterAt(int column, int row);

}  // namespace kori::console
