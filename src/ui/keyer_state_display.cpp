// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/keyer_state_display.h"

#include <string>

#include "console/console.h"
#include "console/screen.h"
#include "contest/contest_state.h"
#include "contest/rules.h"
#include "cw/keyer.h"
#include "ui/keep_window.h"

namespace kori::ui {
namespace {

constexpr int kBlue = 1, kLightGrey = 7, kYellow = 14;
constexpr int kFirstColumn = 41, kLastColumn = 64;

int wordsPerMinute(std::uint16_t dotLength) {
  return dotLength == 0 ? 0 : contest::wordsPerMinute(dotLength);
}

}  // namespace

std::string keyerSpeedText(std::uint16_t dotLength, bool halfBaud) {
  std::string text = std::to_string(wordsPerMinute(dotLength));
  if (halfBaud)
    text.append("/").append(std::to_string(wordsPerMinute(contest::halfBaudDot(dotLength))));
  return text.append(" WPM ").append(std::to_string(dotLength)).append(" ms");
}

void showKeyerState() {
  // Also drawn from inside a send and while the keyboard sender parks the cursor.
  KeepWindow keep;
  const contest::ContestState& state = contest::state;
  console::openPanel(kFirstColumn, 1, kLastColumn, 1, kBlue, kLightGrey);
  console::writeText(keyerSpeedText(state.dotLength, state.halfBaud));
  // The sound's word ends one cell short of the title box (a write into the
  // window's last cell would scroll it), and does not move with the speed.
  const std::string sound = state.soundOn ? "SOUND" : "MUTE";
  console::gotoXY(kLastColumn - kFirstColumn + 1 - static_cast<int>(sound.size()), 1);
  // A silent sidetone is easily forgotten: it stands out.
  console::setTextColor(state.soundOn ? kLightGrey : kYellow);
  console::writeText(sound);
}

void switchSidetone() {
  contest::state.soundOn = !contest::state.soundOn;
  cw::keyer().setSidetone(contest::state.soundOn);
  showKeyerState();
}

}  // namespace kori::ui
