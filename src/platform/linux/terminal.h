// The terminal through ncursesw: opened in raw mode on the alternate screen,
// it shows the 80 x 25 grid (only changed cells are sent), reads keys into a
// queue without waiting, and redraws after a resize. A terminal smaller than
// 80 x 25 shows a notice asking for that size instead of the grid.
#pragma once

#include <deque>
#include <string>

#include "platform/linux/key_decoder.h"
#include "platform/platform.h"

struct screen;  // the library's SCREEN

namespace kori::platform {

class Terminal {
 public:
  // Opens the terminal named by TERM on standard input and output; returns 0
  // or an error number. REQUIRES: setlocale has been called.
  int open();
  // Restores the modes the terminal had, shows the cursor, resets colours and
  // leaves the alternate screen. Safe to call more than once.
  void close();
  bool isOpen() const { return screen_ != nullptr; }

  // Shows the grid and puts the cursor at the grid's cursor.
  void show(const Screen& screen);
  // Reads all input that is there without waiting and decodes it into `keys`;
  // redraws after a resize.
  void readAvailable(std::deque<Key>& keys);

  // What the alternate screen, cursor and colours need to be reset from a
  // fatal-signal handler (written raw there).
  const std::string& resetSequence() const { return resetSequence_; }

 private:
  bool largeEnough() const;
  void showNotice();
  void showGrid(bool everything);
  void putCell(int column, int row, const Cell& cell);
  void setUpColours();
  int colourAttributes(std::uint8_t attribute, short& pair) const;
  void buildResetSequence();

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
};

}  // namespace kori::platform
