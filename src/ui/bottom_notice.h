// SPDX-License-Identifier: GPL-3.0-or-later
// The one-line notices of the main screen's bottom row (a clock out of step,
// a key line that did not open or was lost, a multiplexer that joins keys):
// columns 19..51 of row 25, between the help hint and the results panel.
// Several may stand at once; the row shows the latest, and when it ends the
// one before it comes back.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kori::ui {

inline constexpr int kBottomNoticeRow = 25;
inline constexpr int kBottomNoticeFirstColumn = 19;
inline constexpr int kBottomNoticeLastColumn = 51;
// A write into the window's last cell would scroll it.
inline constexpr std::size_t kBottomNoticeWidth = 32;

// A keyer's paddle stopped a message.
inline constexpr char kPaddleStopNotice[] = "Stopped by the paddle";

// Who a notice is of: each kind holds one notice at most.
enum class NoticeKind { Clock, KeyLine, Multiplexer, Paddle };

class BottomNotices {
 public:
  // The kind's notice, the latest one from now on unless it stands already
  // with the same text (a notice told again keeps its place). An empty text
  // clears it.
  void show(NoticeKind kind, std::string_view text);
  // Takes the kind's notice away; the latest of the others shows.
  void clear(NoticeKind kind);
  // Draws the row again, after something drew over it.
  void redraw() const;
  // The text the row shows; empty when none stands.
  std::string_view shown() const;

 private:
  std::vector<std::pair<NoticeKind, std::string>> standing_;  // oldest first
};

extern BottomNotices bottomNotices;

}  // namespace kori::ui
