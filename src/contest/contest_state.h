// SPDX-License-Identifier: GPL-3.0-or-later
// The one global record of settings, switches, counters, the QSO in hand and
// the fixed label tables. Every subsystem reads and writes its fields directly;
// a test resets it with `contest::state = contest::ContestState{}`.
#pragma once

#include <array>
#include <cstdint>

#include "base/short_string.h"
#include "contest/rules.h"

namespace kori::contest {

// What Enter sends on the main screen: nothing (off), the next step of a
// running station's QSO, or of a searching station's.
enum class RunMode : std::uint8_t { Off, Run, SearchAndPounce };

// A main-screen key pressed while a message was keyed, carried out once the
// send has ended; with pendingMessage it is a queue of one.
struct PendingKey {
  bool set = false;
  bool extended = false;  // code is then a scan code
  std::uint8_t code = 0;
};

struct ContestState {
  // Settings, read from ZT_KORI.ini at start-up and written back on quitting.
  ShortString<12> ownCall;
  std::uint8_t portChoice = 1;     // 1..6 = COM1..COM4, LPT1, LPT2
  std::uint16_t dotLength = 30;    // ms
  std::uint16_t pttDelay = 50;     // ms between PTT on and the first element
  std::uint16_t autoCqPause = 30;  // units of 100 ms
  RunMode runMode = RunMode::Off;
  bool stillToWorkShown = false;  // an empty call field shows the stations still to work

  // Switches of the main screen.
  bool soundOn = true;
  bool helpShown = false;
  bool halfBaud = false;
  bool cwKeysEnabled = true;
  bool entryReset = false;
  std::uint8_t pendingMessage = 0;  // 0 = none, else message 1..14 to send next
  PendingKey pendingKey;

  // Contest progress.
  std::uint8_t currentTour = 1;  // minute div 10 + 1
  std::uint8_t previousTour = 1;
  std::uint16_t sentNumber = 1;
  ShortString<4> sentNumberText = "001";
  ShortString<4> lastSentNumberText = "001";
  ShortString<12> lastCall;
  std::uint16_t qsoCount = 0;
  std::uint16_t qsoCapacity = 0;

  // The QSO in hand.
  ShortString<12> callField;
  ShortString<4> rcvdField;
  bool dupeFlag = false;  // the partial check found callField worked in this tour
  ShortString<5> qsoTimeText;
  ShortString<11> dateText;
  ShortString<4> yearText;

  // The log file's name without ".log": ownCall with '/' as '-'.
  ShortString<12> logBaseName;

  // Fixed texts and label tables.
  ShortString<3> bandText = kBandText;
  ShortString<2> modeText = kModeText;
  std::array<ShortString<3>, 7> tourLabel = {"1  ", "2  ", "3  ", "4  ", "5  ", "6  ", "7  "};
  // Boxes F1..F10 and Esc.
  std::array<ShortString<4>, 11> fkeyLabel = {"TEST", " NR",  " CFM", " DE",  " STN", "CL ?",
                                              "NR ?", " BFR", "TEST", "AUTO", "STOP"};
  std::array<std::uint8_t, 11> fkeyColumn = {8, 13, 18, 23, 30, 35, 40, 45, 52, 57, 1};
  std::array<ShortString<5>, 6> portName = {" COM1", " COM2", " COM3", " COM4", " LPT1", " LPT2"};

  // Clock of the main screen: values it never shows, so the first update draws all.
  std::uint16_t shownHour = 24;
  std::uint16_t shownMinute = 60;
  std::uint16_t shownSecond = 60;
  ShortString<2> hourText;
  ShortString<2> minuteText;
  ShortString<2> secondText;
};

extern ContestState state;

// State of one QSO entry cycle; lives for one cycle and is shared by the
// operations that run inside it.
struct EntryCycle {
  std::uint8_t activeField = 1;  // 1 = callField, 2 = rcvdField
  std::uint8_t cursorPos = 1;    // 1-based, 1..length + 1
  bool commitRequested = false;
  // The dupe call Enter answered with "QSO B4": Enter on it again works it.
  ShortString<12> dupeWarnedCall;
  // The call and number whose earlier-number warning the operator has seen:
  // the next Enter on them logs the QSO.
  ShortString<17> earlierNumberAsked;
};

extern EntryCycle entryCycle;

}  // namespace kori::contest
