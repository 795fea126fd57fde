// SPDX-License-Identifier: GPL-3.0-or-later
// The rig's own keyer through hamlib (opened by openRigctld and
// openHamlibRig). Every hamlib call runs on the rig's own thread
// (rig_thread.h), so each of these returns at once; a call that fails on the
// link, or whose answer is later than the limit, marks the rig lost.
#pragma once

#include <hamlib/rig.h>

#include <chrono>
#include <string_view>

#include "platform/keyer_device.h"
#include "platform/linux/keyers/rig_thread.h"

namespace kori::platform {

class HamlibDevice final : public KeyerDevice {
 public:
  // Takes a rig set up by rig_init and starts opening it.
  explicit HamlibDevice(RIG* rig);

  // Waits up to the limit for the open to end; whether it has.
  bool waitForOpen(std::chrono::milliseconds limit) { return rig_.waitForOpen(limit); }

  const KeyerTraits& traits() const override { return traits_; }
  void setSpeed(int wpm) override;
  void queueSpeed(int wpm) override { setSpeed(wpm); }
  // The PTT lead is the rig's own setting.
  void setLead(int) override {}
  void sendText(std::string_view text) override;
  void abort() override;
  void setSidetone(bool) override {}
  KeyerReport poll() override;
  KeyerOpening opening() override;

  // The keying speed the rig reports after what was asked before, -1 when it
  // cannot tell; waits for the rig.
  int rigSpeed();

 private:
  // The open's outcome, the speeds of the rig once open.
  RigThread::Status follow();

  RigThread rig_;
  KeyerTraits traits_;
  bool open_ = false;
  bool lost_ = false;
};

}  // namespace kori::platform
