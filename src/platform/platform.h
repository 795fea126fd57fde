// SPDX-License-Identifier: GPL-3.0-or-later
// Everything outside the program: terminal, keyboard, clocks, sleeping, tone
// and the key-line device. Abstract so that tests run real program code on a
// fake with a virtual clock (platform/fake/fake_platform.h); the Linux
// implementation lives in platform/linux/. Nothing above this layer includes a
// Linux or ncurses header.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "platform/keyer_device.h"

namespace kori::platform {

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;

// One screen cell: a code page 437 character and its attribute
// (background * 16 + foreground).
struct Cell {
  std::uint8_t character = ' ';
  std::uint8_t attribute = 0x07;
};

// The whole 80 x 25 screen as the program drew it, with the cursor.
struct Screen {
  std::array<Cell, kScreenColumns * kScreenRows> cells{};
  int cursorColumn = 1;  // 1-based screen column
  int cursorRow = 1;     // 1-based screen row

  // REQUIRES: 1 <= column <= 80, 1 <= row <= 25.
  Cell& at(int column, int row) { return cells[(row - 1) * kScreenColumns + (column - 1)]; }
  const Cell& at(int column, int row) const {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
};

// A key the PC way: a character, or an extended key by its scan code.
struct Key {
  bool extended = false;
  std::uint8_t code = 0;
};

// Calendar and clock in UTC.
struct CivilTime {
  int year = 2000;
  int month = 1;  // 1..12
  int day = 1;
  int hour = 0;
  int minute = 0;
  int second = 0;
  int microsecond = 0;  // into the second, so a waiter can sleep to the next one
};

// What the kernel says of the wall clock that the tours are cut by.
struct ClockSync {
  bool synchronised = true;               // kept in step with a time source
  std::int64_t estimatedErrorMicros = 0;  // how far off it may be
};

// What a keying port choice maps to, found out without opening the device.
struct PortDescription {
  std::string target;      // "/dev/ttyUSB0", "none", "trace:keying.trace"
  bool available = false;  // false: keying goes on with timing and sidetone, no line
  std::string reason;      // why not available, for the dialog
  // A host name that opening the port looks up first (a keying daemon's),
  // for the dialog to say so while it waits; empty for none.
  std::string lookup{};
};

// What happened to the keying port, for the bottom row: the event ("Key
// line lost", "Key line not available", "Key line back"), why, and the
// target it names. Kept apart so the row can show the reason first and
// shorten the target to fit.
struct PortNotice {
  std::string event;
  std::string reason;  // may be empty
  std::string target;  // may be empty
  bool empty() const { return event.empty(); }
  // The whole notice: "EVENT: REASON, TARGET".
  std::string text() const;
};

// The states of the keying port's two lines, PTT and key.
enum class LineState {
  Idle,     // PTT off, key up
  Ptt,      // PTT on, key up
  KeyDown,  // PTT on, key down
};

// Thrown out of a wait when SIGTERM or SIGHUP asked the program to end; main
// cleans up and re-raises the signal.
struct SignalExit {
  int signalNumber = 0;
};

struct FolderLock {
  int error = 0;       // 0, EWOULDBLOCK when another process holds it, or why it could not be taken
  std::string folder;  // the working folder's path, for a message; filled when error != 0
};

// The terminal multiplexer the program runs in, if any. tmux and GNU screen
// hold a lone Esc for a while and pass it in one write with the next key.
struct Multiplexer {
  int tmuxEscapeTimeMillis = -1;  // tmux's escape-time; -1: not in tmux, or no answer
  bool screen = false;            // inside GNU screen, whose maptimeout cannot be asked
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Monotonic clock in microseconds; every timing is measured on it.
  virtual std::int64_t nowMicros() = 0;
  virtual CivilTime utcNow() = 0;
  // Asks the kernel, never waits.
  virtual ClockSync clockSync() = 0;

  // Sleeps until the monotonic deadline while the keyboard keeps being read
  // into a queue. With wakeOnKey, returns early once a key is waiting.
  // Returns whether a key is waiting.
  virtual bool waitUntil(std::int64_t deadlineMicros, bool wakeOnKey) = 0;
  // Never waits.
  virtual bool keyWaiting() = 0;
  // Blocks until a key arrives.
  virtual Key readKey() = 0;

  // Shows the screen; only what changed since the last call needs sending.
  virtual void present(const Screen& screen) = 0;

  virtual void toneOn(int hertz) = 0;
  virtual void toneOff() = 0;

  // Keying port choices 1..6 = COM1..COM4, LPT1, LPT2.
  virtual PortDescription describePort(int choice) = 0;
  // Opens the device of the choice with its lines idle at once. An absent
  // device keys nothing afterwards.
  virtual void openPort(int choice) = 0;
  // Puts the lines of the opened port into the state; nothing is read back.
  // How a state reaches the device's lines is the implementation's business.
  virtual void setLine(LineState state) = 0;
  // Non-empty once after the port was lost during the run (unplugged adapter),
  // failed to open, or came back.
  virtual PortNotice takePortNotice() = 0;
  // A keyer that takes text and was lost during the run is opened again on
  // the same target, once per call; whether it is back. The notice says
  // either way ("Key line back: ...", or the loss again).
  virtual bool reopenLostPort() { return false; }
  // The keyer that takes text behind the opened port (a keyer chip, a keying
  // daemon, the rig's keyer), or nullptr for a port of plain lines. It stays
  // valid until the port closes or the device reports itself lost; from then
  // on this returns nullptr and takePortNotice() tells of the loss.
  virtual KeyerDevice* keyerDevice() = 0;

  // Locks the working folder (the lock file `lockName` where the folder
  // itself cannot be locked) until the process ends, so that one program at
  // a time logs in a folder; the kernel drops it with a killed process.
  virtual FolderLock lockWorkingFolder(const std::string& lockName) = 0;

  // Finds the multiplexer around the terminal; asking it takes 200 ms at most.
  virtual Multiplexer multiplexer() = 0;
};

// The platform the program runs on; installed by main or by a test.
Platform& current();
void install(Platform* platform);

}  // namespace kori::platform
