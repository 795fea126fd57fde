// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/keyers/cwdaemon_replies.h"

#include <algorithm>

namespace kori::platform {

namespace {

// Long enough for the datagrams of the daemon's answer to an abort.
constexpr std::int64_t kStaleMs = 1000;

}  // namespace

std::string_view replyText(std::string_view datagram) {
  while (!datagram.empty() && (datagram.back() == '\n' || datagram.back() == '\r'))
    datagram.remove_suffix(1);
  return datagram;
}

void CwdaemonReplies::sent(std::string_view text) {
  pending_.push_back({std::string(text), false});
}

void CwdaemonReplies::asked() { pending_.push_back({kAskText, true}); }

void CwdaemonReplies::aborted(std::int64_t nowMs) {
  for (Pending& pending : pending_) stale_.push_back(std::move(pending.text));
  pending_.clear();
  staleUntilMs_ = nowMs + kStaleMs;
}

int CwdaemonReplies::received(std::string_view reply, std::int64_t nowMs) {
  reply = replyText(reply);
  if (nowMs > staleUntilMs_) stale_.clear();
  if (reply == "break") {
    stale_.clear();
    return 0;
  }
  auto staleMatch = std::find(stale_.begin(), stale_.end(), reply);
  if (staleMatch != stale_.end()) {
    stale_.erase(stale_.begin(), staleMatch + 1);
    return 0;
  }
  stale_.clear();
  // The newest match: texts sent after the reply left the daemon are rare
  // (it takes a round trip), texts queued behind one another are not.
  auto match = std::find_if(pending_.rbegin(), pending_.rend(),
                            [reply](const Pending& pending) { return pending.text == reply; });
  if (match == pending_.rend()) return 0;
  auto answered = pending_.begin() + (pending_.rend() - match);
  auto keyed = static_cast<int>(std::count_if(
      pending_.begin(), answered, [](const Pending& pending) { return !pending.asked; }));
  pending_.erase(pending_.begin(), answered);
  return keyed;
}

}  // namespace kori::platform
