// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line notices of the main screen's bottom row (a keyer that did not
// open or was lost, a clock out of step): columns 19..51 of row 25, between
// the help hint and the results panel. The later notice stands.
#pragma once

#include <string_view>

namespace kori::ui {

inline constexpr int kBottomNoticeRow = 25;
inline constexpr int kBottomNoticeFirstColumn = 19;
inline constexpr int kBottomNoticeLastColumn = 51;
// A write into the window's last cell would scroll it.
inline constexpr std::size_t kBottomNoticeWidth = 32;

// A keyer's paddle stopped a message.
inline constexpr char kPaddleStopNotice[] = "Stopped by the paddle";

// Writes the text, cut to the width, in yellow on blue over the cells (an
// empty text clears them); the window, colours and cursor in use stay.
void drawBottomNotice(std::string_view text);

}  // namespace kori::ui
