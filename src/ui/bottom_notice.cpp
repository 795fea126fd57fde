// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/bottom_notice.h"

#include <algorithm>

#include "console/screen.h"
#include "ui/keep_window.h"

namespace kori::ui {
namespace {

// The text, cut to the width, in yellow on blue over the cells (an empty text
// clears them); the window, colours and cursor in use stay.
void drawBottomNotice(std::string_view text) {
  KeepWindow keep;
  console::openPanel(kBottomNoticeFirstColumn, kBottomNoticeRow, kBottomNoticeLastColumn,
                     kBottomNoticeRow, 1, 14);
  console::writeText(text.substr(0, kBottomNoticeWidth));
}

}  // namespace

BottomNotices bottomNotices;

void BottomNotices::show(NoticeKind kind, std::string_view text) {
  if (text.empty()) {
    clear(kind);
    return;
  }
  auto standing = std::find_if(standing_.begin(), standing_.end(),
                               [kind](const auto& notice) { return notice.first == kind; });
  if (standing == standing_.end() || standing->second != text) {
    if (standing != standing_.end()) standing_.erase(standing);
    standing_.emplace_back(kind, std::string(text));
  }
  // Drawn even when nothing changed: an editor of the row may have blanked it.
  redraw();
}

void BottomNotices::clear(NoticeKind kind) {
  auto standing = std::find_if(standing_.begin(), standing_.end(),
                               [kind](const auto& notice) { return notice.first == kind; });
  if (standing == standing_.end()) return;
  standing_.erase(standing);
  redraw();
}

void BottomNotices::redraw() const { drawBottomNotice(shown()); }

std::string_view BottomNotices::shown() const {
  return standing_.empty() ? std::string_view{} : std::string_view(standing_.back().second);
}

}  // namespace kori::ui
