// SPDX-License-Identifier: GPL-3.0-or-later
// The real keying daemons (cwdaemon, rigctld) for tests: started on a free
// loopback port with their log captured in a file, stopped by their PID.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace kori::testing {

// A loopback port free at the moment of asking (SOCK_DGRAM or SOCK_STREAM).
int freeLoopbackPort(int socketType);
// 127.0.0.1 at the port (0: any).
sockaddr_in loopbackAddress(int port);

class DaemonProcess {
 public:
  DaemonProcess() = default;
  DaemonProcess(const DaemonProcess&) = delete;
  DaemonProcess& operator=(const DaemonProcess&) = delete;
  ~DaemonProcess() { stop(); }

  // Runs the program with its stdout and stderr in logPath; false when it
  // could not be started.
  bool start(const std::vector<std::string>& arguments, const std::string& logPath);
  // SIGTERM, then SIGKILL after a second; waits for it.
  void stop();
  bool running() const { return pid_ > 0; }
  pid_t pid() const { return pid_; }

  std::string log() const;
  // Waits up to timeoutMs for the text to appear in the log.
  bool waitForLog(const std::string& text, int timeoutMs = 3000) const;

 private:
  pid_t pid_ = -1;
  std::string logPath_;
};

// cwdaemon keying nothing and playing nothing, logging every request.
bool startCwdaemon(DaemonProcess& daemon, int port, const std::string& logPath);
// rigctld serving hamlib's dummy rig on a loopback TCP port, logging every
// request; returns once it accepts connections.
bool startRigctld(DaemonProcess& daemon, int port, const std::string& logPath);

}  // namespace kori::testing
