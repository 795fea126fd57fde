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
  // A text went out.
  void sent(std::string_view text);
  // The request for a sign of life went out: a word space asking for a reply
  // (cwdaemon answers nothing when it holds no text to reply after).
  void asked();
  // The daemon was told to abort: what it held is dropped unanswered.
  void aborted(std::int64_t nowMs);
  // A datagram from the daemon; returns the texts it shows keyed, the
  // request for a sign of life not counted.
  int received(std::string_view reply, std::int64_t nowMs);
  bool waiting() const { return !pending_.empty(); }

 private:
  struct Pending {
    std::string text;
    bool asked = false;  // the sign of life, no text of the caller's
  };
  std::deque<Pending> pending_;
  // Replies for texts keyed before an abort may still be on their way, ahead
  // of any reply to a later text.
  std::deque<std::string> stale_;
  std::int64_t staleUntilMs_ = 0;
};

// What the request for a sign of life keys and the daemon repeats.
inline constexpr char kAskText[] = " ";

// A reply without its line end.
std::string_view replyText(std::string_view datagram);

}  // namespace kori::platform
