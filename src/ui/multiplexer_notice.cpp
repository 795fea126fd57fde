// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/multiplexer_notice.h"

#include "console/console.h"
#include "console/screen.h"
#include "console/typed_key.h"

namespace kori::ui {
namespace {

constexpr int kBlue = 1, kLightGrey = 7, kYellow = 14, kWhite = 15;
constexpr int kFirstRow = 4;

bool joining = false;

void addTmuxLines(int escapeTime, std::vector<std::string>& lines) {
  lines.push_back("tmux holds a lone Esc for its escape-time (" + std::to_string(escapeTime) +
                  " ms here) and then");
  lines.push_back("passes it joined with the next key: Esc then K typed within that time");
  lines.push_back("reaches zt-kori as Alt+K, the keyboard sender.");
  lines.push_back("");
  lines.push_back("To separate them, add to ~/.tmux.conf:    set -s escape-time 10");
  lines.push_back("and for the running server type at a shell:  tmux set -s escape-time 10");
}

void addScreenLines(std::vector<std::string>& lines) {
  lines.push_back("GNU screen holds a lone Esc for its maptimeout (300 ms by default) and");
  lines.push_back("then passes it joined with the next key: Esc then K typed within that");
  lines.push_back("time reaches zt-kori as Alt+K, the keyboard sender.");
  lines.push_back("");
  lines.push_back("To separate them, add to ~/.screenrc:    maptimeout 5");
  lines.push_back("and for this session type Ctrl+A, then  :maptimeout 5");
}

bool tmuxJoins(const platform::Multiplexer& multiplexer) {
  return multiplexer.tmuxEscapeTimeMillis > kLongestHarmlessEscapeTimeMillis;
}

}  // namespace

std::vector<std::string> multiplexerNoticeLines(const platform::Multiplexer& multiplexer) {
  std::vector<std::string> lines;
  if (tmuxJoins(multiplexer)) addTmuxLines(multiplexer.tmuxEscapeTimeMillis, lines);
  if (multiplexer.screen) {
    if (!lines.empty()) lines.push_back("");
    addScreenLines(lines);
  }
  if (lines.empty()) return lines;
  lines.push_back("");
  lines.push_back("Until then Alt+K asks for Enter before the keyboard sender opens.");
  return lines;
}

void multiplexerNotice() {
  std::vector<std::string> lines = multiplexerNoticeLines(platform::current().multiplexer());
  joining = !lines.empty();
  if (!joining) return;
  console::resetScreen();
  console::openPanel(3, kFirstRow - 2, 78, kFirstRow - 2, kBlue, kYellow);
  console::writeText(" Esc and the next key arrive joined in this terminal");
  int last = kFirstRow + static_cast<int>(lines.size());
  console::openPanel(3, kFirstRow - 1, 78, last, kBlue, kWhite);
  for (const std::string& line : lines) {
    console::writeLine();
    console::writeText(" " + line);
  }
  console::openPanel(3, last + 2, 78, last + 2, kBlue, kLightGrey);
  console::writeText(" Any key to continue");
  console::readTypedKey();
}

bool multiplexerJoinsKeys() { return joining; }
void setMultiplexerJoinsKeys(bool joins) { joining = joins; }

}  // namespace kori::ui
