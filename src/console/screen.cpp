// SPDX-License-Identifier: GPL-3.0-or-later
#include "console/screen.h"

#include <string>

#include "base/program_exit.h"
#include "console/console.h"
#include "console/field_keys.h"
#include "console/key_table.h"
#include "console/line_field.h"
#include "console/typed_key.h"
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

// A start-up prompt: one line of digits, or of a callsign's characters.
struct LinePrompt {
  LineField field;
  bool lettersAllowed = false;
  bool entered = false;
};

void typeDigit(LinePrompt& prompt, std::uint8_t code) {
  prompt.field.insert(static_cast<char>(code));
}
void typeLetter(LinePrompt& prompt, std::uint8_t code) {
  if (prompt.lettersAllowed) prompt.field.insert(static_cast<char>(code));
}
void promptClear(LinePrompt& prompt, std::uint8_t) { prompt.field.clear(); }
void promptEnter(LinePrompt& prompt, std::uint8_t) { prompt.entered = !prompt.field.empty(); }
[[noreturn]] void promptLeave(LinePrompt&, std::uint8_t) {
  resetScreen();
  base::endProgram(0);
}

constexpr KeyBinding<LinePrompt> kPromptKeys[] = {
    onCharacters<LinePrompt>('0', '9', typeDigit),
    onCharacter<LinePrompt>(' ', typeLetter),
    onCharacter<LinePrompt>('/', typeLetter),
    onCharacters<LinePrompt>('A', 'Z', typeLetter),
    onCharacter<LinePrompt>(keys::kEsc, promptClear),
    onCharacter<LinePrompt>(keys::kEnter, promptEnter),
    onExtended<LinePrompt>(keys::kAltX, promptLeave),
};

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
  LinePrompt prompt{LineField({.capacity = static_cast<std::size_t>(maxLen)}, text),
                    lettersAllowed};
  while (!prompt.entered) {
    // Column 1 holds a blank: the text starts in column 2.
    clearWindow();
    writeChar(' ');
    writeText(prompt.field.text());
    gotoXY(static_cast<int>(prompt.field.cursor()) + 1, 1);
    TypedKey key = readTypedKey();
    if (!runKey(kPromptKeys, key, prompt)) editField(prompt.field, key);
  }
  text = prompt.field.text();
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
