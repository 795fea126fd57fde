// SPDX-License-Identifier: GPL-3.0-or-later
// A loopback TCP proxy in front of a daemon (rigctld) that holds every reply
// for a set time, as a slow link or a slow rig would: requests go through at
// once, the daemon's answers reach the client that much later.
#pragma once

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace kori::testing {

class DelayProxy {
 public:
  DelayProxy() = default;
  DelayProxy(const DelayProxy&) = delete;
  DelayProxy& operator=(const DelayProxy&) = delete;
  ~DelayProxy() { stop(); }

  // Listens on a free loopback port for clients of the daemon at
  // daemonPort; false when it could not.
  bool start(int daemonPort, std::chrono::milliseconds replyDelay);
  void stop();
  int port() const { return port_; }
  // For the replies read from now on.
  void setDelay(std::chrono::milliseconds replyDelay) {
    delayMs_ = static_cast<int>(replyDelay.count());
  }

 private:
  void serve();

  int daemonPort_ = 0;
  std::atomic<int> delayMs_{0};
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::thread acceptor_;
  std::vector<std::thread> links_;
};

}  // namespace kori::testing
