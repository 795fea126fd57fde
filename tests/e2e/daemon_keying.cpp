// SPDX-License-Identifier: GPL-3.0-or-later
#include "e2e/daemon_keying.h"

#include <cstdio>
#include <sstream>

namespace kori::testing {

void writeDaemonKeyingFolder(TerminalSession& session, const std::string& com1Target) {
  session.writeFile("Ports.lst", "COM1 " + com1Target +
                                     "\nCOM2 none\nCOM3 none\nCOM4 none\nLPT1 none\nLPT2 none\n");
  session.writeFile("ZT_KORI.ini", "QQ3ABC\r\n1\r\n30\r\n5030\r\n");
  session.writeFile("Texts.lst",
                    "F1:  TEST $\r\nF2:  CQ CQ CQ CQ CQ CQ CQ CQ TEST\r\nF3:\r\nF4:\r\nF5:\r\n"
                    "F6:\r\nF7:\r\nF8:\r\nF9:\r\nF10:\r\nIns:\r\n + :\r\n - :\r\n \\ :\r\n");
}

bool startToMainScreen(TerminalSession& session) {
  session.start();
  return session.answerStartUpToMainScreen();
}

bool quitProgram(TerminalSession& session) {
  // Keys other than the sending keys are dropped while a message is keyed:
  // Alt+X again until the message has ended and the dialog shows.
  bool asked = false;
  for (int tries = 0; tries < 30 && !asked; ++tries) {
    session.sendAlt('x');
    asked = session.waitForText("(Y/N)", 1000);
  }
  if (!asked) {
    std::fprintf(stderr, "no quit dialog:\n%s", session.screenText().c_str());
    return false;
  }
  session.send("y");
  ExitStatus status = session.waitExit();
  if (!status.exitedWith(0)) std::fprintf(stderr, "%s\n", status.describe().c_str());
  return status.exitedWith(0);
}

namespace {

// The quoted value of a log line: cwdaemon:II: request: "TEST^"
std::string quoted(const std::string& line) {
  std::size_t open = line.find('"');
  std::size_t close = line.rfind('"');
  if (open == std::string::npos || close <= open) return {};
  return line.substr(open + 1, close - open - 1);
}

}  // namespace

std::vector<CwdaemonRequest> cwdaemonRequests(const std::string& log) {
  using Kind = CwdaemonRequest::Kind;
  std::vector<CwdaemonRequest> requests;
  std::istringstream lines(log);
  for (std::string line; std::getline(lines, line);) {
    CwdaemonRequest request;
    std::string value = quoted(line);
    if (line.find("II: escaped request: ") != std::string::npos) {
      const std::string escape = "<ESC>";
      if (value.compare(0, escape.size(), escape) != 0 || value.size() <= escape.size()) continue;
      char code = value[escape.size()];
      request.value = value.substr(escape.size() + 1);
      request.kind = code == '2'   ? Kind::Speed
                     : code == 'd' ? Kind::PttDelay
                     : code == '4' ? Kind::Abort
                     : code == '5' ? Kind::Exit
                                   : Kind::Other;
    } else if (line.find("II: request: ") != std::string::npos) {
      request.kind = Kind::Text;
      request.value = value;
      if (!request.value.empty() && request.value.back() == '^') request.value.pop_back();
    } else {
      continue;
    }
    requests.push_back(request);
  }
  return requests;
}

std::string cwdaemonTexts(const std::vector<CwdaemonRequest>& requests) {
  std::string texts;
  for (const CwdaemonRequest& request : requests)
    if (request.kind == CwdaemonRequest::Kind::Text) texts += request.value;
  return texts;
}

int cwdaemonKeyDowns(const std::string& log) {
  int downs = 0;
  for (std::size_t at = log.find("keying event \"1\""); at != std::string::npos;
       at = log.find("keying event \"1\"", at + 1))
    ++downs;
  return downs;
}

}  // namespace kori::testing
