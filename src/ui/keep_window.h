// SPDX-License-Identifier: GPL-3.0-or-later
// Keeps the console's window, colours and cursor across a small drawing made
// from inside another one (a lamp lit during a send, a state shown while the
// keyboard sender has parked the cursor).
#pragma once

#include <cstdint>

#include "console/console.h"

namespace kori::ui {

// Restores the active window, its colours and the cursor when it goes.
class KeepWindow {
 public:
  KeepWindow()
      : left_(console::console.windowLeft),
        top_(console::console.windowTop),
        right_(console::console.windowRight),
        bottom_(console::console.windowBottom),
        x_(console::console.cursorX),
        y_(console::console.cursorY),
        textColor_(console::console.textColor),
        background_(console::console.background) {}
  ~KeepWindow() {
    console::console.windowLeft = left_;
    console::console.windowTop = top_;
    console::console.windowRight = right_;
    console::console.windowBottom = bottom_;
    console::console.cursorX = x_;
    console::console.cursorY = y_;
    console::console.textColor = textColor_;
    console::console.background = background_;
  }
  KeepWindow(const KeepWindow&) = delete;
  KeepWindow& operator=(const KeepWindow&) = delete;

 private:
  int left_, top_, right_, bottom_, x_, y_;
  std::uint8_t textColor_, background_;
};

}  // namespace kori::ui
