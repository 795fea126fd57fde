// SPDX-License-Identifier: GPL-3.0-or-later
// The terminal: ncursesw shows the 80 x 25 grid on the alternate screen (only
// changed cells are sent); the keyboard is read here with read(2), one read a
// unit for the key decoder, never waiting. Where the terminal supports it,
// it is asked to report keys without ambiguity (the progressive keyboard
// enhancement, xterm's modifyOtherKeys); every end puts its modes back. A
// terminal smaller than 80 x 25 shows a notice asking for that size instead of
// the grid, and a resize redraws.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

#include "platform/linux/terminal/key_decoder.h"
#include "platform/platform.h"

struct screen;  // the library's SCREEN

namespace kori::platform {

class Terminal {
 public:
  // Opens the terminal named by TERM on standard input and output; returns ""
  // or why it cannot be used, worded for the user. REQUIRES: setlocale has
  // been called.
  std::string open();
  // Restores the modes the terminal had, shows the cursor, resets colours and
  // leaves the alternate screen. Safe to call more than once.
  void close();
  bool isOpen() const { return screen_ != nullptr; }

  // Shows the grid and puts the cursor at the grid's cursor.
  void show(const Screen& screen);
  // Reads all input that is there without waiting, each read dated
  // `nowMicros` (monotonic), decodes it into `keys`; settles held input whose
  // time has come; redraws after a resize.
  void readAvailable(std::int64_t nowMicros, std::deque<Key>& keys);
  // When held input (a lone Esc) becomes keys: waits must wake by then; -1
  // when nothing is held.
  std::int64_t inputDeadline() const { return decoder_.deadline(); }
  // The terminal is gone (a read failed or found its end).
  bool hungUp() const { return hungUp_; }

  // What the keyboard modes, alternate screen, cursor and colours need to be
  // reset from a fatal-signal handler (written raw there).
  const std::string& resetSequence() const { return resetSequence_; }
  // True once after resetSequence() changed.
  bool takeResetSequenceChange() { return std::exchange(resetChanged_, false); }
  // Follows a resize of the terminal, if there was one. SIGWINCH is taken
  // only inside the platform's wait, which it interrupts: the wait calls this
  // then, so no key read pays for a size query.
  void checkSize();

 private:
  bool largeEnough() const;
  void showNotice();
  void showGrid(bool everything);
  void putCell(int column, int row, const Cell& cell);
  void setUpColours();
  int colourAttributes(std::uint8_t attribute, short& pair) const;
  void buildResetSequence();
  void askForUnambiguousKeys();

  ::screen* screen_ = nullptr;
  bool utf8_ = false;
  enum class Colours { kNone, kEight, kSixteen } colours_ = Colours::kNone;
  KeyDecoder decoder_;
  Screen wanted_{};  // the grid as the program last presented it
  Screen shown_{};   // the grid as the terminal shows it
  bool haveGrid_ = false;
  bool gridShown_ = false;  // false: the next show repaints every cell
  bool noticeShown_ = false;
  std::string resetSequence_;
  bool resetChanged_ = false;
  bool enhancementPushed_ = false;  // CSI > 1 u sent: pop it on every end
  bool otherKeysModified_ = false;  // CSI > 4 ; 1 m sent: reset it on every end
  bool hungUp_ = false;
  int rows_ = 0;  // the size last seen
  int columns_ = 0;
};

}  // namespace kori::platform
