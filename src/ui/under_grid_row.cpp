// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/under_grid_row.h"

#include "console/console.h"
#include "console/screen.h"

namespace kori::ui {
namespace {

constexpr int kBlue = 1, kLightGrey = 7;
constexpr int kRow = 13, kFirstColumn = 3, kLastColumn = 49;

}  // namespace

void writeUnderGrid(std::string_view text, int colour) {
  // One column wider than the text may be: a write into a window's last cell scrolls it.
  console::openPanel(kFirstColumn, kRow, kLastColumn + 1, kRow, kBlue, colour);
  console::writeText(text.substr(0, kLastColumn - kFirstColumn + 1));
}

void clearGrid() { console::openPanel(3, 6, 49, 12, kBlue, kLightGrey); }

}  // namespace kori::ui
