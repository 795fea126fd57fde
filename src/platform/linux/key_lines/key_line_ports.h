// SPDX-License-Identifier: GPL-3.0-or-later
// The keying ports COM1..COM4, LPT1, LPT2 and the devices they map to:
// defaults /dev/ttyS0..3 and /dev/parport0..1, overridden by Ports.lst
// (format in ports_list.h), which may also name a keyer that takes text. A
// device that is absent, refused or lost keys nothing: timing and sidetone go
// on without a line.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/keyer_device.h"
#include "platform/linux/key_lines/key_line_device.h"
#include "platform/linux/key_lines/line_values.h"
#include "platform/linux/key_lines/ports_list.h"
#include "platform/platform.h"

namespace kori::platform {

class KeyLinePorts {
 public:
  KeyLinePorts();
  KeyLinePorts(const KeyLinePorts&) = delete;
  KeyLinePorts& operator=(const KeyLinePorts&) = delete;
  ~KeyLinePorts();

  // Reads the port mapping file (missing file: the defaults; a file that
  // exists but cannot be read: every port keys nothing).
  // A mapping that names a hamlib or rigctld target loads libhamlib.
  void loadMapping(const std::string& path = "Ports.lst");
  void setMapping(PortMapping mapping);
  const PortMapping& mapping() const { return mapping_; }

  // What a choice maps to and whether it looks available, without opening it.
  // reason says why not, followed by the Ports.lst lines that were ignored
  // ("missing; Ports.lst line 2 ignored"); for an available choice it holds
  // those notes alone.
  PortDescription describe(int choice) const;
  // Opens the device of the choice with its lines idle at once and takes the
  // register values of its line states (line_values.h); returns the
  // register's initial value (serial 0, parallel and trace of a parallel
  // choice 08). An absent or refused device keys nothing. A keyer that takes
  // text is opened through its opener (keyer_devices.h) and serves
  // keyerDevice(); its register value is 0.
  std::uint8_t open(int choice);
  // Takes a keyer device as if the target's opener had opened it; for tests.
  void adoptKeyer(std::unique_ptr<KeyerDevice> device, const PortTarget& target);
  // The keyer that takes text of the opened port, or nullptr. Once it reports
  // itself lost it is dropped with the notice of a lost line.
  KeyerDevice* keyerDevice() { return keyer_ ? &watchedKeyer_ : nullptr; }
  // The register values of the opened port's states.
  const LineValues& lineValues() const { return values_; }
  // Writes the register value of the state.
  void setLine(LineState state);
  // Writes a register value as it is. Serial: bit 0 = DTR (key), bit 1 = RTS
  // (PTT); parallel: the low nibble of the control register.
  void write(std::uint8_t value);
  // Idle, then release (parallel) and close; a keyer that takes text is
  // stopped with its PTT released.
  void close();
  // Non-empty once after the device was lost during the run ("Key line lost:
  // /dev/ttyUSB0"), when a device that looked available failed to open, or
  // when a lost keyer came back; for a keyer whose open goes on after the
  // dialog, once while it opens and once when it has ended.
  PortNotice takeNotice();
  // A keyer that takes text lost during the run: one try to open its target
  // again; whether it is back. Either way the notice says so.
  bool reopenLost();
  // Whether a line or a keyer that takes text is open and keying.
  bool isKeying() const { return line_ != nullptr || keyer_ != nullptr; }
  // Puts the open device idle with async-signal-safe calls only; for the
  // fatal-signal handlers.
  static void idleFromSignalHandler();

  // Counts these device numbers (st_rdev) as consoles too, besides those
  // found on the machine.
  void addConsoleDevices(const std::vector<std::uint64_t>& numbers);

 private:
  // The keyer device as its users see it: every call goes to the device, and
  // a poll that reports it lost drops it.
  class WatchedKeyer : public KeyerDevice {
   public:
    explicit WatchedKeyer(KeyLinePorts& ports) : ports_(ports) {}
    const KeyerTraits& traits() const override;
    void setSpeed(int wpm) override;
    void queueSpeed(int wpm) override;
    void setLead(int ms) override;
    void sendText(std::string_view text) override;
    void abort() override;
    void setSidetone(bool on) override;
    KeyerReport poll() override;
    void start(int wpm, int leadMs, bool sidetone) override;
    void ask() override;
    void giveUp() override;
    void holdPtt(bool on) override;

   private:
    KeyLinePorts& ports_;
  };

  std::vector<std::uint64_t> consoles() const;
  bool openKeyer(const PortTarget& target);
  void dropLostKeyer();
  // The notice of how an open that went on has ended; a failed one drops the
  // keyer.
  void followOpening();

  PortMapping mapping_;
  std::vector<std::uint64_t> extraConsoles_;
  std::unique_ptr<KeyLineDevice> line_;
  std::unique_ptr<KeyerDevice> keyer_;
  WatchedKeyer watchedKeyer_{*this};
  LineValues values_;
  std::string lineTarget_;
  PortNotice notice_;
  // The target of the keyer that takes text: open, or lost during the run
  // (keyer_ empty then) for reopenLost.
  std::optional<PortTarget> keyerTarget_;
  bool keyerOpening_ = false;
};

}  // namespace kori::platform
