// SPDX-License-Identifier: GPL-3.0-or-later
#include "delay_proxy.h"

#include "daemon_process.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <deque>
#include <string>

namespace kori::testing {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kStopCheckMs = 20;

int connectTo(int port) {
  int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopbackAddress(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return -1;
  }
  int on = 1;
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

struct Held {
  Clock::time_point due;
  std::string bytes;
};

// One client and its connection to the daemon, until either side closes.
void relay(int client, int daemon, const std::atomic<int>& delayMs,
           const std::atomic<bool>& stopping) {
  std::deque<Held> replies;
  char buffer[4096];
  while (!stopping) {
    int timeoutMs = kStopCheckMs;
    if (!replies.empty()) {
      auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(replies.front().due - Clock::now());
      timeoutMs = std::max(0, std::min<int>(timeoutMs, static_cast<int>(left.count()) + 1));
    }
    pollfd fds[2] = {{client, POLLIN, 0}, {daemon, POLLIN, 0}};
    if (::poll(fds, 2, timeoutMs) < 0) break;
    if (fds[0].revents != 0) {
      ssize_t got = ::read(client, buffer, sizeof buffer);
      if (got <= 0 || ::write(daemon, buffer, static_cast<std::size_t>(got)) != got) break;
    }
    if (fds[1].revents != 0) {
      ssize_t got = ::read(daemon, buffer, sizeof buffer);
      if (got <= 0) break;
      replies.push_back({Clock::now() + std::chrono::milliseconds(delayMs.load()),
                         std::string(buffer, static_cast<std::size_t>(got))});
    }
    while (!replies.empty() && replies.front().due <= Clock::now()) {
      const std::string& bytes = replies.front().bytes;
      if (::write(client, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) break;
      replies.pop_front();
    }
  }
  ::close(client);
  ::close(daemon);
}

}  // namespace

bool DelayProxy::start(int daemonPort, std::chrono::milliseconds replyDelay) {
  stop();
  daemonPort_ = daemonPort;
  setDelay(replyDelay);
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address = loopbackAddress(0);
  socklen_t length = sizeof address;
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 8) != 0 ||
      ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    ::close(listener_);
    listener_ = -1;
    return false;
  }
  port_ = ntohs(address.sin_port);
  stopping_ = false;
  acceptor_ = std::thread([this] { serve(); });
  return true;
}

void DelayProxy::serve() {
  while (!stopping_) {
    pollfd waiting{listener_, POLLIN, 0};
    if (::poll(&waiting, 1, kStopCheckMs) <= 0) continue;
    int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int daemon = connectTo(daemonPort_);
    if (daemon < 0) {
      ::close(client);
      continue;
    }
    int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    links_.emplace_back(relay, client, daemon, std::cref(delayMs_), std::cref(stopping_));
  }
}

void DelayProxy::stop() {
  if (listener_ < 0) return;
  stopping_ = true;
  if (acceptor_.joinable()) acceptor_.join();
  for (std::thread& link : links_) link.join();
  links_.clear();
  ::close(listener_);
  listener_ = -1;
}

}  // namespace kori::testing
