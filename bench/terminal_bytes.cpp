// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes zt-kori sends to the terminal (goal: under 64 for a one-cell change),
// and the key round trip through a pseudo-terminal and libvterm.
//
// The one-cell change is measured on the Linux platform directly: two grids
// that differ in one cell, presented one after the other. The running program
// is measured too: a letter typed into the call field of its main screen
// (which also updates the partial-call list and the cursor).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/terminal_session.h"
#include "platform/linux/linux_platform.h"

namespace {

using kori::platform::LinuxPlatform;
using kori::platform::Screen;
using kori::testing::TerminalSession;
using Clock = std::chrono::steady_clock;

// A busy screen: every cell written, in several colours.
Screen busyScreen() {
  Screen screen;
  for (int row = 1; row <= kori::platform::kScreenRows; ++row)
    for (int column = 1; column <= kori::platform::kScreenColumns; ++column)
      screen.at(column, row) = {static_cast<std::uint8_t>('A' + (row + column) % 26),
                                static_cast<std::uint8_t>(row <= 5 ? 0x1C : 0x1F)};
  screen.cursorColumn = 35;
  screen.cursorRow = 23;
  return screen;
}

// The child presents each grid in turn, reading a key after each.
struct PresentGrids {
  std::vector<Screen> grids;
  int operator()() const {
    LinuxPlatform platform;
    if (platform.start() != 0) return 2;
    for (const Screen& grid : grids) {
      platform.present(grid);
      platform.readKey();
    }
    platform.shutdown();
    return 0;
  }
};

// The child shows how many keys it has read.
int countKeys() {
  LinuxPlatform platform;
  if (platform.start() != 0) return 2;
  Screen screen;
  for (int n = 0;; ++n) {
    std::string text = "keys " + std::to_string(n) + " ";
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
      screen.at(1 + i, 1) = {static_cast<std::uint8_t>(text[i]), 0x07};
    platform.present(screen);
    if (platform.readKey().code == 'q') break;
  }
  platform.shutdown();
  return 0;
}

void presentFigures() {
  Screen first = busyScreen();
  Screen oneCell = first;
  oneCell.at(40, 12) = {'#', 0x1E};
  Screen cursorMoved = oneCell;
  cursorMoved.cursorColumn = 36;
  TerminalSession::Options options;
  options.childMain = PresentGrids{{first, oneCell, cursorMoved}};
  TerminalSession session(options);
  session.start();
  session.waitForTextAt(25, 80, std::string(1, static_cast<char>('A' + (25 + 80) % 26)));
  session.settle(100);
  std::printf("first paint of a full screen:  %zu bytes\n", session.output().size());

  session.markOutput();
  session.send("k");
  session.waitForTextAt(12, 40, "#");
  session.settle(100);
  std::printf("one-cell change:               %zu bytes (goal: under 64)\n",
              session.bytesSinceMark());

  session.markOutput();
  session.send("k");
  session.waitFor([&] { return session.cursorColumn() == 36; });
  session.settle(100);
  std::printf("cursor move by one column:     %zu bytes\n", session.bytesSinceMark());
  session.send("k");
  session.waitExit();
}

// The running program on its main screen: a letter typed into the call field,
// and the time from a key to the first byte of the program's answer.
void programFigures() {
  TerminalSession session;
  session.writeFile("ZT_KORI.ini", "QQ1ABC\r\n1\r\n60\r\n5030\r\n");
  session.start();
  if (!session.waitForText("KORI_TEST") || !session.pressEnterUntil("Alt+H for HELP")) {
    std::printf("the program's main screen was not reached\n");
    return;
  }
  session.settle(200);
  session.markOutput();
  session.send("A");
  session.settle(200);
  std::printf("letter typed into the call field: %zu bytes\n", session.bytesSinceMark());

  std::vector<double> micros;
  for (int round = 0; round < 20; ++round) {
    for (const char* key : {"B", "\x7f"}) {  // type a letter, take it back
      session.markOutput();
      auto sent = Clock::now();
      session.send(key);
      session.waitFor([&] { return session.bytesSinceMark() > 0; });
      micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
      session.settle(20);
    }
  }
  std::sort(micros.begin(), micros.end());
  std::printf("key round trip in the program:   median %.0f us, 90th percentile %.0f us\n",
              micros[micros.size() / 2], micros[micros.size() * 9 / 10]);
  session.sendAlt('x');
  if (session.waitForText("Do you really want to quit?")) session.send("Y");
  session.waitExit();
}

// Median and 90th percentile of the time from sending `key` until the child
// shows it, over `count` keys.
void printRoundTrip(TerminalSession& session, int& shown, const char* key, int count,
                    const char* label) {
  std::vector<double> micros;
  for (int i = 0; i < count; ++i) {
    auto sent = Clock::now();
    session.send(key);
    session.waitForTextAt(1, 1, "keys " + std::to_string(++shown) + " ");
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sent).count());
  }
  std::sort(micros.begin(), micros.end());
  std::printf("%s median %.0f us, 90th percentile %.0f us\n", label, micros[micros.size() / 2],
              micros[micros.size() * 9 / 10]);
}

void roundTripFigures() {
  TerminalSession::Options options;
  options.childMain = countKeys;
  TerminalSession session(options);
  session.start();
  session.waitForText("keys 0 ");
  int shown = 0;
  printRoundTrip(session, shown, "k", 500, "key round trip (pty + libvterm):");
  // A lone Esc waits out the escape delay (25 ms) before it counts as Esc.
  printRoundTrip(session, shown, "\033", 20, "lone Esc round trip:            ");
  session.send("q");
  session.waitExit();
}

}  // namespace

int main() {
  presentFigures();
  programFigures();
  roundTripFigures();
  return 0;
}
