// SPDX-License-Identifier: GPL-3.0-or-later
// Driving the real zt-kori through its start-up prompts and logging QSOs at
// the keyboard, for the end-to-end tests of the log.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "e2e/terminal_session.h"

namespace kori::testing {

using NamedKey = TerminalSession::NamedKey;

// The answers to the start-up prompts.
struct StartUpAnswers {
  std::string typedCall{};  // empty: confirm the callsign the settings offer
  bool textsMissing = false;
  bool entitiesMissing = false;
  bool logMissing = false;
  bool soundOff = true;  // keeps the speaker quiet
};

// Goes from the program's start to the main screen. Fails the test (fatal)
// when a prompt does not come.
inline void answerStartUp(TerminalSession& session, const StartUpAnswers& answers) {
  ASSERT_TRUE(session.waitForText("kB of free memory")) << session.screenText();
  session.sendKey(NamedKey::kEnter);
  if (answers.textsMissing) {
    ASSERT_TRUE(session.waitForText("IS NOT FOUND")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
  }
  if (answers.entitiesMissing) {
    ASSERT_TRUE(session.waitForText("The entity list file DXCC.lst")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
  }
  ASSERT_TRUE(session.waitForText("OWN CALLSIGN")) << session.screenText();
  if (!answers.typedCall.empty()) {
    // Backspace, not Esc: Esc and a letter at once read as Alt+letter.
    for (int i = 0; i < 12; ++i) session.sendKey(NamedKey::kBackspace);
    session.sendText(answers.typedCall);
  }
  session.sendKey(NamedKey::kEnter);
  if (answers.logMissing) {
    ASSERT_TRUE(session.waitForText("log is not found. OK?")) << session.screenText();
    session.sendKey(NamedKey::kEnter);
  }
  ASSERT_TRUE(session.waitForText("SENT NUMBER")) << session.screenText();
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitForText("SOUND")) << session.screenText();
  if (answers.soundOff) session.sendKey(NamedKey::kRight);
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitForText("CW  PORT")) << session.screenText();
  session.sendKey(NamedKey::kEnter);
  ASSERT_TRUE(session.waitForText("Alt+H for HELP")) << session.screenText();
}

// Whether the recent-QSO window (rows 17..22) shows the callsign: the QSO's
// commit has returned and the next entry cycle began.
inline bool recentQsosShow(const TerminalSession& session, const std::string& call) {
  for (int row = 17; row <= 22; ++row) {
    if (session.textAt(row, 4, 46).find(" " + call + " ") != std::string::npos) return true;
  }
  return false;
}

// Types a QSO and commits it with Enter.
inline void typeQso(TerminalSession& session, const std::string& call, const std::string& rcvd) {
  session.sendText(call + " " + rcvd);
  session.sendKey(NamedKey::kEnter);
}

// Types a QSO, commits it, and waits until its line is in the log and the
// cycle after the commit has cleared the call field (row 23, columns 17..29).
inline void logQsoAndWait(TerminalSession& session, const std::string& logName,
                          const std::string& call, const std::string& rcvd) {
  typeQso(session, call, rcvd);
  ASSERT_TRUE(session.waitFor([&] {
    return session.readFile(logName).find(call) != std::string::npos;
  })) << session.screenText();
  ASSERT_TRUE(session.waitForTextAt(23, 17, std::string(13, ' '))) << session.screenText();
}

// Alt+X and yes from the main screen: the program ends with 0.
inline void quitFromMainScreen(TerminalSession& session) {
  session.sendAlt('x');
  if (session.waitForText("Do you really want to quit?")) session.sendText("y");
  EXPECT_TRUE(session.waitExit().exitedWith(0));
}

// UTC now as the log writes it: MMM.DD.YYYY and HH:MM.
struct LogClock {
  std::string date;
  std::string time;
};

inline LogClock logClockNow() {
  static const char* const kMonths[] = {"JAN.", "FEB.", "MAR.", "APR.", "MAY.", "JUN.",
                                        "JUL.", "AUG.", "SEP.", "OCT.", "NOV.", "DEC."};
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  char day[12], year[12], time[24];
  std::snprintf(day, sizeof day, "%02d", utc.tm_mday);
  std::snprintf(year, sizeof year, "%04d", utc.tm_year + 1900);
  std::snprintf(time, sizeof time, "%02d:%02d", utc.tm_hour, utc.tm_min);
  return {std::string(kMonths[utc.tm_mon]) + day + "." + year, time};
}

// Tours are ten minutes; a dupe stops being one at the next. Waits until at
// least `margin` remains in the current tour.
inline void waitForRoomInTheTour(std::chrono::seconds margin) {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  ::gmtime_r(&now, &utc);
  int left = (10 - utc.tm_min % 10) * 60 - utc.tm_sec;
  if (left < margin.count()) std::this_thread::sleep_for(std::chrono::seconds(left + 1));
}

// A data file the repository ships (data/), byte for byte.
inline std::string shippedFile(const std::string& name) {
  std::ifstream input(std::string(ZT_SOURCE_DIR) + "/data/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(input), std::istreambuf_iterator<char>()};
}

inline std::vector<std::string> crLfLines(const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find("\r\n", start);
    if (end == std::string::npos) {
      ADD_FAILURE() << "a line without CR LF: " << text.substr(start);
      break;
    }
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

}  // namespace kori::testing
