// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/clock_notice.h"

#include <algorithm>
#include <cstdio>

#include "console/console.h"
#include "platform/platform.h"
#include "ui/bottom_notice.h"

namespace kori::ui {

ClockCheck clockCheck;

namespace {

constexpr std::int64_t kTrustedErrorMicros = 1'000'000;
constexpr std::int64_t kLongestErrorMicros = 999'900'000;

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

  bottomNotices.show(NoticeKind::Clock, clockNoticeText(platform::current().clockSync()));
}

}  // namespace kori::ui
