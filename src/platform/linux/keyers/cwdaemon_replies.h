// SPDX-License-Identifier: GPL-3.0-or-later
// What cwdaemon's replies say has been keyed. A text that ends in '^' asks
// for a reply, but cwdaemon keeps one reply only: it sends the text of the
// latest such request once its queue has run empty, so a reply stands for
// every text sent up to the one it repeats. An abort answers a pending reply
// with "break".
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace kori::platform {

class CwdaemonReplies {
 public:
  // A text went out; it should be keyed within boundMs after the texts before it.
  void sent(std::string_view text, std::int64_t boundMs, std::int64_t nowMs);
  // The daemon was told to abort: what it held is dropped unanswered.
  void aborted(std::int64_t nowMs);
  // A datagram from the daemon; returns the texts it shows keyed.
  int received(std::string_view reply, std::int64_t nowMs);
  // A text should long have been keyed and no reply came: the daemon is gone.
  bool overdue(std::int64_t nowMs) const;
  bool waiting() const { return !pending_.empty(); }

 private:
  std::deque<std::string> pending_;
  std::int64_t deadlineMs_ = 0;
  // Replies for texts keyed before an abort may still be on their way, ahead
  // of any reply to a later text.
  std::deque<std::string> stale_;
  std::int64_t staleUntilMs_ = 0;
};

// A reply without its line end.
std::string_view replyText(std::string_view datagram);

}  // namespace kori::platform
