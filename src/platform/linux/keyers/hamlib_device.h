// SPDX-License-Identifier: GPL-3.0-or-later
// The rig's own keyer through hamlib (opened by openRigctld and
// openHamlibRig). Each call is one request to the rig and waits for its
// answer, a few milliseconds on a CAT port or over the network; a call that
// fails on the link marks the rig lost.
#pragma once

#include <hamlib/rig.h>

#include <string_view>

#include "platform/keyer_device.h"

namespace kori::platform {

class HamlibDevice final : public KeyerDevice {
 public:
  // Takes an opened rig.
  explicit HamlibDevice(RIG* rig);
  HamlibDevice(const HamlibDevice&) = delete;
  HamlibDevice& operator=(const HamlibDevice&) = delete;
  ~HamlibDevice() override;

  const KeyerTraits& traits() const override { return traits_; }
  void setSpeed(int wpm) override;
  void queueSpeed(int wpm) override { setSpeed(wpm); }
  // The PTT lead is the rig's own setting.
  void setLead(int) override {}
  void sendText(std::string_view text) override;
  void abort() override;
  void setSidetone(bool) override {}
  KeyerReport poll() override;

  // The keying speed the rig reports, -1 when it cannot tell.
  int rigSpeed();

 private:
  void stop();
  void noteResult(int result);

  RIG* rig_;
  KeyerTraits traits_;
  bool canSetSpeed_ = true;
  bool canStop_ = true;
  bool lost_ = false;
};

}  // namespace kori::platform
