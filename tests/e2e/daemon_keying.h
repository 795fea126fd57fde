// SPDX-License-Identifier: GPL-3.0-or-later
// The real zt-kori keying through a daemon on a loopback port: the start-up
// answered to the main screen with COM1 chosen, and cwdaemon's log read back
// as the requests it received, in order.
#pragma once

#include <string>
#include <vector>

#include "e2e/terminal_session.h"

namespace kori::testing {

// Own call QQ3ABC, dot length 30 ms (40 WPM); F1 "TEST $", F2 a long message.
void writeDaemonKeyingFolder(TerminalSession& session, const std::string& com1Target);

// Answers the start-up dialogs up to the main screen; false when it was not
// reached (the screen then goes to the failure message).
bool startToMainScreen(TerminalSession& session);

// Alt+X and yes; whether the program ended with 0.
bool quitProgram(TerminalSession& session);

// One request as cwdaemon logged it.
struct CwdaemonRequest {
  enum class Kind { Speed, PttDelay, Abort, Exit, Text, Other };
  Kind kind = Kind::Other;
  std::string value;  // Speed, PttDelay: the number; Text: the text without '^'
};

std::vector<CwdaemonRequest> cwdaemonRequests(const std::string& log);
// The texts in order, joined.
std::string cwdaemonTexts(const std::vector<CwdaemonRequest>& requests);
// Key-downs cwdaemon made on its null device.
int cwdaemonKeyDowns(const std::string& log);

}  // namespace kori::testing
