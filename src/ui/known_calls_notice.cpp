// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/known_calls_notice.h"

#include <cerrno>

#include "console/console.h"
#include "console/screen.h"
#include "platform/files.h"

namespace kori::ui {

std::string knownCallsNote(const scoring::KnownCallsRead& read, std::size_t calls) {
  const std::string file = scoring::kKnownCallsFileName;
  if (read.error == ENOENT && !read.opened) return {};
  if (read.error != 0)
    return std::string(" ").append(
        platform::fileProblemText(file, read.error, platform::FileUse::Read));
  if (read.skipped == 0) return {};
  return " " + file + ": " + std::to_string(calls) + " calls, " + std::to_string(read.skipped) +
         (read.skipped == 1 ? " line" : " lines") + " skipped";
}

void loadKnownCalls() {
  scoring::KnownCallsRead read =
      scoring::readKnownCalls(scoring::kKnownCallsFileName, scoring::knownCalls);
  std::string note = knownCallsNote(read, scoring::knownCalls.count());
  if (note.empty()) return;
  // Below the start-up prompts and the port list; the own-call prompt then
  // writes on in the window and at the place the steps before it left.
  const console::ConsoleState& now = console::console;
  const int left = now.windowLeft, top = now.windowTop, right = now.windowRight,
            bottom = now.windowBottom, foreground = now.textColor, background = now.background,
            x = now.cursorX, y = now.cursorY;
  console::openPanel(5, 15, 76, 15, 1, 15);
  console::writeText(note.substr(0, 72));
  console::setWindow(left, top, right, bottom);
  console::setTextColor(foreground);
  console::setBackground(background);
  console::gotoXY(x, y);
}

}  // namespace kori::ui
