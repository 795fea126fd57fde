// SPDX-License-Identifier: GPL-3.0-or-later
// The Linux platform: the ncursesw terminal, monotonic and UTC clocks,
// deadline waits that keep reading the keyboard, SIGTERM/SIGHUP as an orderly
// end, the sidetone and the key-line device.
#pragma once

#include <signal.h>
#include <time.h>

#include <deque>
#include <string>

#include "platform/linux/key_lines/key_line_ports.h"
#include "platform/linux/sound/sidetone.h"
#include "platform/linux/terminal/terminal.h"
#include "platform/platform.h"

namespace kori::platform {

class LinuxPlatform : public Platform {
 public:
  // Sets up signals, the key-line mapping (Ports.lst), the sidetone and the
  // terminal; returns 0 or an error number (no usable terminal: then
  // startProblem() says why, for the user).
  int start();
  const std::string& startProblem() const { return startProblem_; }
  // Puts the key line idle (a keyer that takes text stopped), the tone off and restores the
  // terminal (its modes as they were, cursor visible, colours reset, alternate screen left). Safe
  // to call more than once.
  void shutdown();

  std::int64_t nowMicros() override;
  CivilTime utcNow() override;
  // adjtimex(2) without changing anything.
  ClockSync clockSync() override;
  // These three throw SignalExit once SIGTERM or SIGHUP arrived, or the
  // terminal hung up.
  bool waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) override;
  bool keyWaiting() override;
  Key readKey() override;
  void present(const Screen& screen) override;
  void toneOn(int hertz) override;
  void toneOff() override;
  PortDescription describePort(int choice) override;
  void openPort(int choice) override;
  void setLine(LineState state) override;
  PortNotice takePortNotice() override;
  bool reopenLostPort() override { return ports_.reopenLost(); }
  KeyerDevice* keyerDevice() override { return ports_.keyerDevice(); }
  FolderLock lockWorkingFolder(const std::string& lockName) override;
  // From TMUX and STY; tmux is asked its escape-time.
  Multiplexer multiplexer() override;

 private:
  // Reads the keys that are there into the queue; throws SignalExit on an end.
  void pump();
  // Sleeps until terminal input, a wait signal, the monotonic deadline
  // (negative: none) or the moment held input becomes a key, whichever is
  // first.
  void waitForInput(std::int64_t deadlineMicros);

  Terminal terminal_;
  KeyLinePorts ports_;
  Sidetone sidetone_;
  std::deque<Key> keys_;
  sigset_t waitMask_{};
  // An absolute CLOCK_MONOTONIC timer polled beside the terminal: it wakes
  // without the 0.1 % slack the kernel adds to a poll timeout.
  int deadlineTimer_ = -1;
  bool running_ = false;
  std::string startProblem_;
};

}  // namespace kori::platform
