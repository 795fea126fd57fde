// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/bottom_notice.h"

#include "console/screen.h"
#include "ui/keep_window.h"

namespace kori::ui {

void drawBottomNotice(std::string_view text) {
  KeepWindow keep;
  console::openPanel(kBottomNoticeFirstColumn, kBottomNoticeRow, kBottomNoticeLastColumn,
                     kBottomNoticeRow, 1, 14);
  console::writeText(text.substr(0, kBottomNoticeWidth));
}

}  // namespace kori::ui
