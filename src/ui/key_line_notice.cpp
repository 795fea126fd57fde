// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/key_line_notice.h"

namespace kori::ui {
namespace {

// A target cut shorter than this no longer tells which one it was.
constexpr std::size_t kShortestTarget = 9;

}  // namespace

std::string fittedInMiddle(const std::string& text, std::size_t width) {
  if (text.size() <= width) return text;
  if (width < 4) return text.substr(0, width);
  std::size_t head = (width - 2) / 2;
  return text.substr(0, head) + ".." + text.substr(text.size() - (width - 2 - head));
}

std::string keyLineNoticeText(const platform::PortNotice& notice, std::size_t width) {
  if (notice.target.empty()) return notice.text().substr(0, width);
  std::string head = notice.event + (notice.reason.empty() ? ": " : ": " + notice.reason + ", ");
  if (head.size() + notice.target.size() <= width) return head + notice.target;
  if (head.size() + kShortestTarget <= width)
    return head + fittedInMiddle(notice.target, width - head.size());
  // The reason is worth more than the target.
  head = notice.event + (notice.reason.empty() ? "" : ": " + notice.reason);
  return head.substr(0, width);
}

}  // namespace kori::ui
