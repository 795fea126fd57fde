// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/clock_notice.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "ui/bottom_notice.h"

namespace kori::ui {

ClockCheck clockCheck;

namespace {

constexpr std::int64_t kTrustedErrorMicros = 1'000'000;
constexpr std::int64_t kLongestErrorMicros = 999'900'000;
constexpr int kNoticeRow = kBottomNoticeRow;
constexpr int kFirstColumn = kBottomNoticeFirstColumn, kLastColumn = kBottomNoticeLastColumn;

// Whether the notice cells hold nothing but blanks and what is left of the
// text (an editor of the bottom row may have blanked part of it): then they
// are the clock notice's to redraw or clear, not another notice's.
bool noticeCellsAreOnly(const std::string& text) {
  for (int column = kFirstColumn; column <= kLastColumn; ++column) {
    const std::size_t at = static_cast<std::size_t>(column - kFirstColumn);
    const char shown = static_cast<char>(console::characterAt(column, kNoticeRow));
    if (shown != ' ' && (at >= text.size() || shown != text[at])) return false;
  }
  return true;
}

bool noticeCellsShow(const std::string& text) {
  return console::rowText(kNoticeRow, kFirstColumn,
                          kFirstColumn + static_cast<int>(text.size()) - 1) == text;
}

}  // namespace

std::string clockNoticeText(const platform::ClockSync& sync) {
  if (!sync.synchronised) return "Clock not synchronised";
  if (sync.estimatedErrorMicros <= kTrustedErrorMicros) return {};
  // The kernel keeps the estimate far below this; the cap keeps the text short.
  const std::int64_t error = std::min<std::int64_t>(sync.estimatedErrorMicros, kLongestErrorMicros);
  char text[40];
  std::snprintf(text, sizeof text, "Clock off by up to %.1f s", static_cast<double>(error) / 1e6);
  return text;
}

void checkClockWhenDue() {
  const std::int64_t now = console::nowMicros();
  if (now < clockCheck.nextCheckMicros) return;
  clockCheck.nextCheckMicros = now + kClockCheckMicros;

  const std::string text = clockNoticeText(platform::current().clockSync());
  const std::string& shown = clockCheck.shownNotice;
  if (text.empty()) {
    if (!shown.empty() && noticeCellsAreOnly(shown)) drawBottomNotice("");
  } else if (text != shown || (noticeCellsAreOnly(text) && !noticeCellsShow(text))) {
    drawBottomNotice(text);
  }
  clockCheck.shownNotice = text;
}

}  // namespace kori::ui
